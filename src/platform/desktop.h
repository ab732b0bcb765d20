#pragma once
// Pieces of the desktop back end that can be checked without a window.

#include "platform/platform.h"

constexpr int HANDHELD_BUTTONS = 7;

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

// The keyboard map: arrows for the pad; D/Space/Enter B, S/Escape/Backspace X,
// W Y, A A, R/Left Ctrl R, L/Right Ctrl L, Tab Click.
handheld_pad_state pad_state_from_keys(const volatile char *keys);
// A real gamepad with its face buttons in the handheld's places.
handheld_pad_state pad_state_from_gamepad(const JOYSTICK_INFO &pad);

// A gamepad behind joystick 0. Between polls joy[0] shows the handheld (one
// stick, seven buttons, names of our own); the joystick driver's own record of
// the pad (its sticks and buttons, with the names it allocated) is kept here
// and is back in joy[0] whenever the driver works on it: at each poll, and
// before the library shuts the driver down, which frees the names it finds
// there. The library's shutdown runs the hand-back first however the game
// ends (allegro_exit from the back end, at process exit, or from the
// library's own signal handler).
class gamepad_record {
public:
    // Installs the joystick driver; true when it found a pad.
    bool install();
    // What the pad's sticks and buttons show now, polled by the driver.
    handheld_pad_state poll();
    // Puts the driver's record back into joy[0]; the handheld view is gone.
    void hand_back();

private:
    bool found = false;         // the driver found a pad and its record is kept here
    JOYSTICK_INFO record{};     // the driver's view of joystick 0 as it left it at the last poll
};

// Copies the handheld screen, scaled, into the window now.
void desktop_refresh_display();
