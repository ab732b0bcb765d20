#pragma once
// A viewer of the run the window shows (a window replay): keys the desktop
// keeps from the game and hands to the viewer, the pace of the frames and the
// window's title. What the keys mean is the viewer's own business; the
// desktop only reads them, waits for them, paces and names the window.

#include <string>

// The viewer's keys, as pressed.
enum class viewer_key {
    none,     // no key pressed
    pause,    // Space
    step,     // '.'
    faster,   // '+' (or '=', the plus key without Shift on many keyboards)
    slower,   // '-'
    leave,    // Escape
};

// The viewer key a typed key stands for: by its character (as the keyboard's
// layout gives it), Escape by its scancode, and a key without a character by
// its scancode; none for every other key.
viewer_key viewer_key_typed(int character, int scancode);

class viewer_device {
public:
    virtual ~viewer_device() = default;
    // The viewer key pressed longest ago and not yet taken; none when there is none.
    virtual viewer_key next_key() = 0;
    // The game waits: the window stays shown, with the display keys and the
    // close button working, and the sound quiet, until a viewer key is
    // pressed, which it returns. Throws game_left when the window is closed
    // or a signal came, as the back end's own calls do.
    virtual viewer_key wait_key() = 0;
    // Frames, rests and fades go at `num`/`den` times the normal pace from now on.
    virtual void set_pace(int num, int den) = 0;
    // The window's title.
    virtual void set_title(const std::string &title) = 0;
};

// The desktop's viewer. From the first call on, the viewer keys are taken
// from the keyboard as they are pressed (a game that reads the keyboard
// still sees them; a replay gives the game the recording instead).
viewer_device &desktop_viewer();
