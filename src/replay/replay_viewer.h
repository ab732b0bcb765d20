#pragma once
// The viewer of a replay in the window: Space pauses and resumes, '.' steps
// one frame while paused, '+' and '-' change the speed, Escape ends the
// replay; the window's title shows the time played and how.
//
// The viewer sits between the replayer and the desktop's back end, so it sees
// the game's calls only after the replayer has counted them: holding the game
// in a frame, or running it faster or slower, changes when the game's calls
// come, never which calls come or what the game is told (the recording's
// inputs, seeds and energy ticks, placed by counting the calls). The replay
// ends in the same state whatever the viewer does.

#include "platform/platform.h"
#include "platform/viewer.h"

#include <cstddef>
#include <functional>
#include <string>

// A speed of the replay: `num`/`den` times the normal pace.
struct replay_speed {
    int num;            // times the normal pace, over ...
    int den;            // ... this
    const char *name;   // as the title shows it ("1/4", "2")
};
// The speeds '+' and '-' step through, slowest first.
constexpr replay_speed REPLAY_SPEEDS[] = {{1, 4, "1/4"}, {1, 2, "1/2"}, {1, 1, "1"},
                                          {2, 1, "2"},   {4, 1, "4"},   {8, 1, "8"}};
constexpr int REPLAY_SPEED_COUNT = sizeof REPLAY_SPEEDS / sizeof REPLAY_SPEEDS[0];
// A replay starts at the normal pace.
constexpr int REPLAY_NORMAL_SPEED = 2;
// Where the game shows no frames (it waits for a button, rests on the
// loading screen), a step lets this many milliseconds of its rests pass: a frame's time.
constexpr int REPLAY_STEP_REST_MS = 17;

// What the viewer's keys have made of the replay so far.
class replay_viewer_state {
public:
    // A viewer key pressed. Space pauses and resumes; '.' while paused lets
    // one more frame through ('.' while playing pauses); '+' and '-' step
    // through the speeds, staying at the ends; Escape leaves.
    void press(viewer_key key);
    // The game showed a frame (or faded the screen): a step due is done.
    void frame_shown();
    // The game rested `ms` milliseconds: a frame's time of rests is a step done.
    void rested(int ms);

    // The game waits for the viewer: paused, with no step due, not leaving.
    bool holding() const { return paused_now && steps_due == 0 && !leave_asked; }
    bool paused() const { return paused_now; }
    bool leaving() const { return leave_asked; }
    const replay_speed &speed() const { return REPLAY_SPEEDS[speed_index]; }
    int speed_step() const { return speed_index; }

private:
    bool paused_now = false;                // Space paused the replay
    int steps_due = 0;                      // frames '.' let through that have not come yet
    int step_rested_ms = 0;                 // rests taken since the step's frame began
    int speed_index = REPLAY_NORMAL_SPEED;  // into REPLAY_SPEEDS
    bool leave_asked = false;               // Escape was pressed
};

// The window's title: "Veltrano – replay 0:42 / 1:05" for 42 of 65 seconds
// of play, then the speed unless it is the normal one and, while the replay
// is paused, the frames shown so far: "(2×)", "(paused at frame 2519)",
// "(1/4×, paused at frame 80)".
std::string replay_title(size_t seconds, size_t total, long frames, const replay_viewer_state &state);

// Passes every call on to the back end it wraps (the desktop's). After each
// frame, rest and fade it takes the viewer's keys, holds the game there while
// the replay is paused, sets the pace and puts the title up when it changed;
// Escape ends the run there as closing the window does.
class viewing_backend : public forwarding_backend {
public:
    // `total_seconds`: the recording's seconds of play.
    viewing_backend(platform_backend &wrapped, viewer_device &device, size_t total_seconds);

    // The seconds of play so far (the replayer's count); 0 when unset.
    std::function<size_t()> seconds_played;

    const replay_viewer_state &state() const { return viewer; }

    void rest(int ms) override;
    void frame_presented() override;
    void fade_in(const RGB *palette, int speed) override;
    void fade_out(int speed) override;

private:
    // The viewer's turn: its keys, the wait while paused, the pace, the title.
    void look();

    viewer_device &device;
    size_t total;                   // the recording's seconds of play
    replay_viewer_state viewer;     // what the keys made of the replay
    long frames = 0;                // frames the game showed
    int pace_set = -1;              // the speed last given to the device; -1 before the first
    std::string title_set;          // the title last given to the device
};
