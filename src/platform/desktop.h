#pragma once
// Pieces of the desktop back end that can be checked without a window.

#include "platform/controls.h"
#include "platform/platform.h"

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

// The keyboard through a control map (by default: arrows for the pad;
// D/Space/Enter B, S/Escape/Backspace X, W Y, A A, R/Left Ctrl R, L/Right Ctrl L, Tab Click).
handheld_pad_state pad_state_from_keys(const volatile char *keys, const control_map &controls = default_controls());
// A real gamepad, its buttons numbered by the control map (by default its face
// buttons in the handheld's places).
handheld_pad_state pad_state_from_gamepad(const JOYSTICK_INFO &pad, const control_map &controls = default_controls());

// Copies the handheld screen, scaled, into the window now.
void desktop_refresh_display();
