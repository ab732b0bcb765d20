#pragma once
// Pieces of the desktop back end that can be checked without a window.

#include "platform/controls.h"
#include "platform/platform.h"

#include <functional>
#include <string>

// The keyboard through a control map (by default: arrows for the pad;
// D/Space/Enter B, S/Escape/Backspace X, W Y, A A, R/Left Ctrl R, L/Right Ctrl L, Tab Click).
handheld_pad_state pad_state_from_keys(const volatile char *keys, const control_map &controls = default_controls());
// A real gamepad, its buttons numbered by the control map (by default its face
// buttons in the handheld's places).
handheld_pad_state pad_state_from_gamepad(const JOYSTICK_INFO &pad, const control_map &controls = default_controls());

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
    // What the pad's sticks and buttons show now, polled by the driver, its
    // buttons numbered by the control map.
    handheld_pad_state poll(const control_map &controls = default_controls());
    // Puts the driver's record back into joy[0]; the handheld view is gone.
    void hand_back();

private:
    bool found = false;         // the driver found a pad and its record is kept here
    JOYSTICK_INFO record{};     // the driver's view of joystick 0 as it left it at the last poll
};

// Copies the handheld screen, scaled, into the window now.
void desktop_refresh_display();

// The loudest a player's volume goes: the music and the effects as the game sets them.
constexpr int FULL_VOLUME = 10;

// What a player chose for the desktop: handed to the back end by the room
// that reads the player's files, which the back end never reads itself.
struct desktop_choices {
    bool fullscreen = false;                       // start in fullscreen
    int scale = 0;                                 // the window's enlargement; 0: the largest that fits, up to 4
    std::string scale_asked;                       // where and how the scale was asked for, for the line that
                                                   // says it was capped: "--scale 9", "veltrano.cfg:3: scale = 9"
    control_map controls = default_controls();     // keys and gamepad buttons
    int music = FULL_VOLUME;                       // music volume, 0 (off) to FULL_VOLUME
    int effects = FULL_VOLUME;                     // sound effects' volume, 0 (off) to FULL_VOLUME
};

// A volume the game asks for (0 to 255) at the player's level (0 to FULL_VOLUME).
int player_volume(int volume, int level);

// How the desktop back end learns the player's choices and tells what a
// player's file must keep. Unset hooks leave the defaults and the current folder.
struct desktop_hooks {
    // Asked once the library is started (the settings are read with it).
    std::function<desktop_choices()> choices;
    // Told after F11 or Alt+Enter switched the display; true: now fullscreen.
    std::function<void(bool fullscreen)> fullscreen_switched;
    // Where a data file of the game (veltrano.dat, patches.dat) is read.
    std::function<std::string(const char *name)> data_path;
};

// Hands the desktop back end its hooks; called before the back end starts.
void desktop_set_hooks(const desktop_hooks &hooks);
