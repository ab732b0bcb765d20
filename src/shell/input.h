#pragma once
// The waits that debounce every screen. Joystick 0 is the handheld's pad and
// buttons: stick 0 axis 0 d1/d2 left/right, axis 1 d1/d2 up/down; buttons
// 0 B, 1 X, 2 Y, 3 A, 4 R, 5 L, 6 Click (pressing the pad in).

enum handheld_button {
    BUTTON_B = 0,
    BUTTON_X = 1,
    BUTTON_Y = 2,
    BUTTON_A = 3,
    BUTTON_R = 4,
    BUTTON_L = 5,
    BUTTON_CLICK = 6,
};

// Returns once "any button of that joystick held" equals wanted (0 or 1).
void wait_buttons(int joystick, int wanted);
// All buttons released first, then any one pressed; returns while it is held.
void wait_any_button();
// Returns once the pad is in the centre (no direction set).
void wait_stick_centred();

// State of joystick 0 at the last poll.
bool button_held(int button);
bool pad_left();
bool pad_right();
bool pad_up();
bool pad_down();
