#pragma once
// What the game is told at one poll, in one word: the handheld's pad and
// seven buttons and the duel's four weapon keys, a bit each. A recording
// keeps this word for every poll, the online duel sends it to the other
// machine, the headless tests script it, and the seat seam, the computer and
// the replay hand it to the game through joystick 0 and the duel's keys.
//
// The bits are stored and sent as they are: their order never changes.
//
// No Allegro here (the recording's reader is built without the library); the
// joystick and the back end are Allegro's and platform.h's.

#include <cstdint>

struct JOYSTICK_INFO;
class platform_backend;

// The handheld's buttons: B X Y A R L Click, joystick 0's buttons 0 to 6.
constexpr int HANDHELD_BUTTONS = 7;

// The bits of the word: the pad and the buttons in joystick 0's order, then
// the duel's weapon keys.
enum input_bit : unsigned {
    PAD_LEFT = 1u << 0,
    PAD_RIGHT = 1u << 1,
    PAD_UP = 1u << 2,
    PAD_DOWN = 1u << 3,
    BTN_B = 1u << 4,
    BTN_X = 1u << 5,
    BTN_Y = 1u << 6,
    BTN_A = 1u << 7,
    BTN_R = 1u << 8,
    BTN_L = 1u << 9,
    BTN_CLICK = 1u << 10,
    WEAPON_LASER_1 = 1u << 11,    // Right Shift
    WEAPON_SHIELD_1 = 1u << 12,   // Delete
    WEAPON_LASER_2 = 1u << 13,    // 2
    WEAPON_SHIELD_2 = 1u << 14,   // 1
};

// Bits in a word, and the first of the weapon keys'.
constexpr unsigned INPUT_WORD_BITS = 15;
constexpr unsigned WEAPON_KEY_FIRST_BIT = 11;
constexpr unsigned WEAPON_KEYS = 4;
// The pad and the buttons (what joystick 0 shows), the weapon keys, every bit.
constexpr unsigned HANDHELD_MASK = (1u << WEAPON_KEY_FIRST_BIT) - 1;
constexpr unsigned WEAPON_KEY_MASK = ((1u << WEAPON_KEYS) - 1) << WEAPON_KEY_FIRST_BIT;
constexpr unsigned INPUT_WORD_MASK = (1u << INPUT_WORD_BITS) - 1;

// The keys the duel asks for (Allegro KEY_* codes: Right Shift, Delete, 2,
// 1), in the order of their bits.
extern const int DUEL_KEYS[WEAPON_KEYS];
// The bit of a key the duel asks for; 0 for any other key.
unsigned duel_key_bit(int scancode);
// The key the duel asks for whose bit this is; 0 for any other bit.
int duel_key(unsigned bit);

// What the handheld's pad and seven buttons show at one poll.
struct handheld_pad_state {
    bool left = false;                       // pad pushed left (also diagonals)
    bool right = false;                      // pad pushed right
    bool up = false;                         // pad pushed up
    bool down = false;                       // pad pushed down
    int buttons[HANDHELD_BUTTONS] = {};      // B X Y A R L Click, 1 while held

    // Either source holding a control holds it.
    handheld_pad_state &operator|=(const handheld_pad_state &other);
    // Makes joystick info look exactly like the handheld's: one digital
    // stick with two axes (d1/d2 flags, pos 0) and seven buttons.
    void write_to(JOYSTICK_INFO &info) const;
};

// The handheld's controls and the duel's weapon keys at one poll.
struct input_word {
    uint16_t bits = 0;

    constexpr input_word() = default;
    constexpr explicit input_word(unsigned held) : bits(static_cast<uint16_t>(held & INPUT_WORD_MASK)) {}

    // Every bit of `mask` held.
    constexpr bool holds(unsigned mask) const { return (bits & mask) == mask; }
    // Whether a key the duel asks for is held (false for any other key).
    bool key_held(int scancode) const;

    // The pad and the buttons that joystick 0 shows (no weapon key).
    static input_word of_joystick(const JOYSTICK_INFO &info);
    // The pad and the buttons as the handheld shows them.
    handheld_pad_state pad() const;
    // Joystick 0 showing exactly this word's pad and buttons.
    void show(JOYSTICK_INFO &info) const;
};

// The devices at one poll: polls the back end's joystick and reads it, then
// asks the back end for the weapon keys among `keys`, in the order of their bits.
input_word poll_devices(platform_backend &devices, unsigned keys = WEAPON_KEY_MASK);

// The duel's two seats: the first player steers with the pad and fires with
// L, the second steers with B (right), X (down), Y (up), A (left) and fires
// with R.
constexpr int FIRST_SEAT = 0;
constexpr int SECOND_SEAT = 1;

// The controls one seat plays a fight with: its four directions, its fire
// button, its shield and its laser, a bit each.
struct seat_layout {
    unsigned up, down, left, right, fire, shield, laser;
    constexpr unsigned all() const { return up | down | left | right | fire | shield | laser; }
};
constexpr seat_layout SEAT_LAYOUTS[2] = {
    {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, BTN_L, WEAPON_SHIELD_1, WEAPON_LASER_1},
    {BTN_Y, BTN_X, BTN_A, BTN_B, BTN_R, WEAPON_SHIELD_2, WEAPON_LASER_2},
};
constexpr const seat_layout &seat_controls(int seat)
{
    return SEAT_LAYOUTS[seat == SECOND_SEAT ? 1 : 0];
}
// One seat's controls in `held` as the other seat's same controls (up as
// up, fire as fire ...); every other bit is dropped.
unsigned seat_controls_as(int from_seat, int to_seat, unsigned held);

// B, X, Y and A held together leave a duel.
constexpr unsigned LEAVE_CHORD = BTN_B | BTN_X | BTN_Y | BTN_A;
