/*
 * Translates the input word to and from what Allegro deals in: joystick info and key scancodes.
 * Reading goes from poll_devices() through of_joystick(), with the weapon keys added one by one;
 * showing goes through pad() and write_to(). Both directions share one button table, so a word
 * that is shown and read back keeps its pad and button bits and loses its weapon keys.
 * seat_controls_as() works on the bits alone.
 */
#include "platform/input_word.h"

#include "platform/platform.h"

#include <allegro.h>

// Entry i belongs to bit 11 + i, so KEY_RSHIFT is WEAPON_LASER_1 and KEY_1, entry 3, is
// WEAPON_SHIELD_2 at bit 14. Reordering this changes what a stored word means.
const int DUEL_KEYS[WEAPON_KEYS] = {KEY_RSHIFT, KEY_DEL, KEY_2, KEY_1};

namespace {

// The handheld's buttons as bits of the word, in joystick button order.
const unsigned BUTTON_BITS[HANDHELD_BUTTONS] = {BTN_B, BTN_X, BTN_Y, BTN_A, BTN_R, BTN_L, BTN_CLICK};

} // namespace

unsigned duel_key_bit(int scancode)
{
    for (unsigned i = 0; i < WEAPON_KEYS; i++)
        if (DUEL_KEYS[i] == scancode)
            return 1u << (WEAPON_KEY_FIRST_BIT + i);
    return 0;
}

int duel_key(unsigned bit)
{
    // Compares the whole value, so two weapon bits at once give 0 and not the first key.
    for (unsigned i = 0; i < WEAPON_KEYS; i++)
        if (bit == 1u << (WEAPON_KEY_FIRST_BIT + i))
            return DUEL_KEYS[i];
    return 0;
}

handheld_pad_state &handheld_pad_state::operator|=(const handheld_pad_state &other)
{
    left |= other.left;
    right |= other.right;
    up |= other.up;
    down |= other.down;
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        buttons[i] |= other.buttons[i];
    return *this;
}

void handheld_pad_state::write_to(JOYSTICK_INFO &info) const
{
    // Static, because the joystick info keeps pointers to the names after this returns.
    static const char *const BUTTON_NAMES[HANDHELD_BUTTONS] = {"B", "X", "Y", "A", "R", "L", "Click"};
    info.flags = JOYFLAG_DIGITAL;
    info.num_sticks = 1;
    info.num_buttons = HANDHELD_BUTTONS;
    JOYSTICK_STICK_INFO &stick = info.stick[0];
    stick.flags = JOYFLAG_DIGITAL;
    stick.num_axis = 2;
    stick.name = "Thumbstick";
    stick.axis[0] = JOYSTICK_AXIS_INFO{0, left, right, "Thumbstick X-axis"};
    stick.axis[1] = JOYSTICK_AXIS_INFO{0, up, down, "Thumbstick Y-axis"};
    for (int i = 0; i < HANDHELD_BUTTONS; i++) {
        info.button[i].b = buttons[i];
        info.button[i].name = BUTTON_NAMES[i];
    }
}

bool input_word::key_held(int scancode) const
{
    const unsigned bit = duel_key_bit(scancode);
    // The test for 0 is needed: holds(0) is true for every word, so any other key would seem held.
    return bit != 0 && holds(bit);
}

input_word input_word::of_joystick(const JOYSTICK_INFO &info)
{
    unsigned held = 0;
    const JOYSTICK_STICK_INFO &stick = info.stick[0];
    if (stick.axis[0].d1)
        held |= PAD_LEFT;
    if (stick.axis[0].d2)
        held |= PAD_RIGHT;
    if (stick.axis[1].d1)
        held |= PAD_UP;
    if (stick.axis[1].d2)
        held |= PAD_DOWN;
    // A joystick with fewer buttons leaves the remaining bits clear; buttons past the seventh are
    // ignored.
    for (int i = 0; i < HANDHELD_BUTTONS && i < info.num_buttons; i++)
        if (info.button[i].b)
            held |= BUTTON_BITS[i];
    return input_word(held);
}

handheld_pad_state input_word::pad() const
{
    handheld_pad_state state;
    state.left = holds(PAD_LEFT);
    state.right = holds(PAD_RIGHT);
    state.up = holds(PAD_UP);
    state.down = holds(PAD_DOWN);
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        state.buttons[i] = holds(BUTTON_BITS[i]) ? 1 : 0;
    return state;
}

void input_word::show(JOYSTICK_INFO &info) const
{
    pad().write_to(info);
}

input_word poll_devices(platform_backend &devices, unsigned keys)
{
    // The poll must come first, as it is what brings joy[0] up to date.
    devices.poll_joystick();
    unsigned held = input_word::of_joystick(joy[0]).bits;
    for (unsigned i = 0; i < WEAPON_KEYS; i++) {
        const unsigned bit = 1u << (WEAPON_KEY_FIRST_BIT + i);
        // A key outside `keys` is not even asked for, and its bit stays clear.
        if ((keys & bit) && devices.key_down(DUEL_KEYS[i]))
            held |= bit;
    }
    return input_word(held);
}

unsigned seat_controls_as(int from_seat, int to_seat, unsigned held)
{
    const seat_layout &from = seat_controls(from_seat), &to = seat_controls(to_seat);
    // Both lists must name the controls in the same order, since they are paired by index. From
    // the first seat to the second, PAD_UP with BTN_L becomes BTN_Y with BTN_R.
    const unsigned from_bits[7] = {from.up, from.down, from.left, from.right, from.fire, from.shield, from.laser};
    const unsigned to_bits[7] = {to.up, to.down, to.left, to.right, to.fire, to.shield, to.laser};
    unsigned out = 0;
    for (int i = 0; i < 7; i++)
        if (held & from_bits[i])
            out |= to_bits[i];
    return out;
}
