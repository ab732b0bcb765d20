// The input word: each bit's value as recordings and the network keep it,
// the control it is on joystick 0 or the duel key it is, the [keys] control
// it stands for; the devices read into it, the seats' controls and the
// chord that leaves a duel.

#include "platform/controls.h"
#include "platform/headless.h"
#include "platform/input_word.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One bit of the word. `value` is written out as a number: recordings made
// by earlier games and the other machine's packets hold these, so a bit that
// moves must fail here.
struct bit_case {
    const char *name;
    unsigned bit;
    unsigned value;
    int control;    // control_id of the [keys] section
    int axis;       // joystick 0's stick axis it sets (0 x, 1 y), or -1
    bool second;    // on that axis: d2 (right, down), else d1 (left, up)
    int button;     // joystick 0's button it sets, or -1
    int key;        // the key the duel asks for, or 0
};

const bit_case BITS[] = {
    {"left", PAD_LEFT, 0x0001, CONTROL_LEFT, 0, false, -1, 0},
    {"right", PAD_RIGHT, 0x0002, CONTROL_RIGHT, 0, true, -1, 0},
    {"up", PAD_UP, 0x0004, CONTROL_UP, 1, false, -1, 0},
    {"down", PAD_DOWN, 0x0008, CONTROL_DOWN, 1, true, -1, 0},
    {"B", BTN_B, 0x0010, CONTROL_B, -1, false, 0, 0},
    {"X", BTN_X, 0x0020, CONTROL_X, -1, false, 1, 0},
    {"Y", BTN_Y, 0x0040, CONTROL_Y, -1, false, 2, 0},
    {"A", BTN_A, 0x0080, CONTROL_A, -1, false, 3, 0},
    {"R", BTN_R, 0x0100, CONTROL_R, -1, false, 4, 0},
    {"L", BTN_L, 0x0200, CONTROL_L, -1, false, 5, 0},
    {"Click", BTN_CLICK, 0x0400, CONTROL_CLICK, -1, false, 6, 0},
    {"laser 1", WEAPON_LASER_1, 0x0800, CONTROL_LASER_1, -1, false, -1, KEY_RSHIFT},
    {"shield 1", WEAPON_SHIELD_1, 0x1000, CONTROL_SHIELD_1, -1, false, -1, KEY_DEL},
    {"laser 2", WEAPON_LASER_2, 0x2000, CONTROL_LASER_2, -1, false, -1, KEY_2},
    {"shield 2", WEAPON_SHIELD_2, 0x4000, CONTROL_SHIELD_2, -1, false, -1, KEY_1},
};

// What joystick 0 shows, every flag and button.
struct shown {
    bool d1[2], d2[2];
    int buttons[HANDHELD_BUTTONS];
};

shown read_joystick(const JOYSTICK_INFO &info)
{
    shown s{};
    for (int a = 0; a < 2; a++) {
        s.d1[a] = info.stick[0].axis[a].d1 != 0;
        s.d2[a] = info.stick[0].axis[a].d2 != 0;
    }
    for (int b = 0; b < HANDHELD_BUTTONS; b++)
        s.buttons[b] = info.button[b].b;
    return s;
}

TEST(input_word, each_bit_is_its_control_on_joystick_zero_its_duel_key_and_its_setting)
{
    unsigned every = 0;
    for (const bit_case &c : BITS) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bit, c.value);
        every |= c.bit;
        EXPECT_EQ(control_input_bit(c.control), c.bit);

        // Shown on joystick 0: its one flag or button, nothing else.
        JOYSTICK_INFO info{};
        input_word(c.bit).show(info);
        EXPECT_EQ(info.num_sticks, 1);
        EXPECT_EQ(info.num_buttons, HANDHELD_BUTTONS);
        const shown s = read_joystick(info);
        for (int a = 0; a < 2; a++) {
            EXPECT_EQ(s.d1[a], c.axis == a && !c.second) << "axis " << a;
            EXPECT_EQ(s.d2[a], c.axis == a && c.second) << "axis " << a;
        }
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            EXPECT_EQ(s.buttons[b], b == c.button ? 1 : 0) << "button " << b;
        // And read back: the pad and the buttons come back, a weapon key is not joystick 0's.
        EXPECT_EQ(input_word::of_joystick(info).bits, c.key ? 0u : c.bit);

        // A duel key: held in its own bit, and only there.
        EXPECT_EQ(duel_key_bit(c.key), c.key ? c.bit : 0u);
        for (const bit_case &other : BITS) {
            if (other.key) {
                EXPECT_EQ(input_word(c.bit).key_held(other.key), &other == &c) << other.name;
            }
        }
    }
    EXPECT_EQ(every, INPUT_WORD_MASK);
    EXPECT_EQ(INPUT_WORD_MASK, 0x7fffu);
    EXPECT_EQ(HANDHELD_MASK | WEAPON_KEY_MASK, INPUT_WORD_MASK);
    EXPECT_EQ(HANDHELD_MASK & WEAPON_KEY_MASK, 0u);
    // No other key is the duel's.
    EXPECT_EQ(duel_key_bit(KEY_3), 0u);
    EXPECT_FALSE(input_word(INPUT_WORD_MASK).key_held(KEY_LSHIFT));
    // Bits past the word are none of it.
    EXPECT_EQ(input_word(0x18000u | BTN_B).bits, BTN_B);
}

TEST(input_word, every_pad_and_button_combination_comes_back_from_joystick_zero)
{
    for (unsigned held = 0; held <= INPUT_WORD_MASK; held++) {
        JOYSTICK_INFO info{};
        input_word(held).show(info);
        ASSERT_EQ(input_word::of_joystick(info).bits, held & HANDHELD_MASK) << held;
    }
}

// The back end the devices are read from, with every key it was asked for.
class asked_keys : public forwarding_backend {
public:
    using forwarding_backend::forwarding_backend;
    std::vector<int> asked;
    bool key_down(int scancode) override
    {
        asked.push_back(scancode);
        return forwarding_backend::key_down(scancode);
    }
};

TEST(input_word, the_devices_give_joystick_zero_and_the_keys_asked_for_in_the_order_of_their_bits)
{
    input_script script;
    script.hold(PAD_UP | BTN_L | BTN_CLICK, 100, {KEY_DEL, KEY_2, KEY_A});
    headless_platform device(script);
    ASSERT_TRUE(device.start_library());
    asked_keys devices(device);

    // Every weapon key, Right Shift first (the recorder's calls are counted).
    EXPECT_EQ(poll_devices(devices).bits, PAD_UP | BTN_L | BTN_CLICK | WEAPON_SHIELD_1 | WEAPON_LASER_2);
    EXPECT_EQ(devices.asked, (std::vector<int>{KEY_RSHIFT, KEY_DEL, KEY_2, KEY_1}));

    // The first seat's keys only: the others are never asked.
    devices.asked.clear();
    const seat_layout &first = seat_controls(FIRST_SEAT);
    EXPECT_EQ(poll_devices(devices, first.laser | first.shield).bits, PAD_UP | BTN_L | BTN_CLICK | WEAPON_SHIELD_1);
    EXPECT_EQ(devices.asked, (std::vector<int>{KEY_RSHIFT, KEY_DEL}));
    device.stop_library();
}

TEST(input_word, the_seats_controls_and_the_leaving_chord)
{
    struct seat_case {
        const char *control;
        unsigned seat_layout::*field;
        unsigned first, second;
    };
    const seat_case CASES[] = {
        {"up", &seat_layout::up, PAD_UP, BTN_Y},
        {"down", &seat_layout::down, PAD_DOWN, BTN_X},
        {"left", &seat_layout::left, PAD_LEFT, BTN_A},
        {"right", &seat_layout::right, PAD_RIGHT, BTN_B},
        {"fire", &seat_layout::fire, BTN_L, BTN_R},
        {"shield", &seat_layout::shield, WEAPON_SHIELD_1, WEAPON_SHIELD_2},
        {"laser", &seat_layout::laser, WEAPON_LASER_1, WEAPON_LASER_2},
    };
    const seat_layout &first = seat_controls(FIRST_SEAT), &second = seat_controls(SECOND_SEAT);
    for (const seat_case &c : CASES) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(first.*c.field, c.first);
        EXPECT_EQ(second.*c.field, c.second);
        EXPECT_EQ(seat_controls_as(FIRST_SEAT, SECOND_SEAT, c.first), c.second);
        EXPECT_EQ(seat_controls_as(SECOND_SEAT, FIRST_SEAT, c.second), c.first);
        // The other seat's controls and Click are no control of the seat.
        EXPECT_EQ(seat_controls_as(FIRST_SEAT, SECOND_SEAT, c.second | BTN_CLICK), 0u);
    }
    EXPECT_EQ(first.all(), 0x1a0fu);
    EXPECT_EQ(second.all(), 0x61f0u);
    EXPECT_EQ(first.all() | second.all() | BTN_CLICK, INPUT_WORD_MASK);
    EXPECT_EQ(seat_controls_as(FIRST_SEAT, SECOND_SEAT, first.all()), second.all());

    EXPECT_EQ(LEAVE_CHORD, 0x00f0u);
    EXPECT_TRUE(input_word(LEAVE_CHORD | PAD_UP).holds(LEAVE_CHORD));
    EXPECT_FALSE(input_word(LEAVE_CHORD & ~BTN_A).holds(LEAVE_CHORD));
}

} // namespace
