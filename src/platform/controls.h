#pragma once
// The desktop's controls as a table: the keys that stand for the handheld's
// pad and buttons, the gamepad button for each handheld button, and the keys
// of the duel's shield and laser. The player's settings hand the back end a
// map of their own; the game keeps seeing joystick 0 and the duel's four keys
// as always.

#include "platform/input_word.h"

#include <vector>

// Every control that keys can be bound to, in the order of the [keys] section.
enum control_id {
    CONTROL_UP, CONTROL_DOWN, CONTROL_LEFT, CONTROL_RIGHT,   // the pad
    CONTROL_B, CONTROL_X, CONTROL_Y, CONTROL_A, CONTROL_R, CONTROL_L, CONTROL_CLICK,   // buttons 0 to 6
    CONTROL_SHIELD_1, CONTROL_LASER_1, CONTROL_SHIELD_2, CONTROL_LASER_2,   // the duel's own keys
    CONTROL_COUNT
};

// The handheld button of a button control (0 to 6), else -1.
int control_button(int control);
// A control's bit in the input word: the one place where the order of the
// [keys] section meets the word's.
unsigned control_input_bit(int control);
// Highest gamepad button number a setting may name (the joystick driver's 32 buttons).
constexpr int MAX_PAD_BUTTON = 31;

// Who presses what on the desktop.
struct control_map {
    std::vector<int> keys[CONTROL_COUNT];   // Allegro KEY_* codes of each control
    int pad_button[HANDHELD_BUTTONS];       // gamepad button number of each handheld button
};

// The map the game has without a settings file.
const control_map &default_controls();

// F11 switches the display and is nobody's control.
bool key_is_reserved(int code);

// Whether any of the keys is held in a `key` array.
bool any_key_held(const volatile char *keys, const std::vector<int> &codes);

// The duel asks for its four keys by their default codes (Delete, Right
// Shift, 1, 2); this is whether the control standing for that key is held.
// Any other code is read as it is.
bool duel_key_held(const volatile char *keys, const control_map &controls, int scancode);
