#pragma once
// A stage for the duel's screens without the rest of the game: the headless
// back end (optionally with a pilot that steers from the fight's state), the
// game files, the back buffer and the blank bitmaps as start-up makes them.

#include "harness.h"
#include "platform/desktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The headless back end with a pilot: after each poll of the script, the
// pilot may take over the pad and buttons from what it sees of the game
// (it returns true when it did; the script's controls count otherwise).
class piloted_platform : public headless_platform {
public:
    using headless_platform::headless_platform;
    std::function<bool(handheld_pad_state &)> pilot;
    void poll_joystick() override;
};

class duel_stage {
public:
    explicit duel_stage(input_script script);
    ~duel_stage();

    bool ready() const { return started; }
    // Runs the screen; false when the script ran out before it returned.
    bool run(const std::function<void()> &screen);

    // Sounds and music in order, e.g. "play_sample 72 220 127 1000 once", "stop_sample 1".
    std::vector<std::string> sounds() const;
    // Events of the log whose text starts with `prefix`.
    int count_events(const std::string &prefix) const;

    scratch_folder folder;
    piloted_platform platform;
    std::vector<pixels> shots;   // the back-buffer part of every presented frame
    bool keep_shots = true;
    // Called with the screen at every presented frame, after it was kept.
    std::function<void(BITMAP *)> on_frame;

private:
    bool started = false;
};

// The whole program, headless, with a pilot that can take over the controls.
class piloted_game {
public:
    explicit piloted_game(input_script script);
    // Runs the program from start-up until it leaves or the script runs out.
    void run();
    scratch_folder folder;
    piloted_platform platform;
};

// A ship's top-left corner in the back buffer.
struct place {
    int x, y;
};
// Puts the two ships of a fight just set up where a case wants them, at rest:
// the engine flags carry over from fight to fight, and each case starts from rest.
void place_ships(place first, place second);

// One frame's controls per entry, lined up with the fight's polls: a fight
// started at virtual time 0 polls at 10, 20, 30 ... ms.
input_script fight_frames(const std::vector<unsigned> &controls, const std::vector<std::vector<int>> &keys = {});
// The same controls for n frames.
input_script fight_frames(unsigned controls, int n, std::vector<int> keys = {});
