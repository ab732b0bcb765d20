#pragma once
// Whole missions, headless: a rig that starts the library with the game files
// the way start-up does and begins a campaign; a small deterministic pilot
// that flies the ship from what it reads in the campaign state at every poll;
// and a ledger that accounts for every enemy from its spawn to its end.
// The boss's tests reuse all three for mission 4.

#include "campaign/campaign.h"
#include "campaign/campaign_state.h"
#include "harness.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

// The headless back end whose joystick, while `controller` is set, holds what
// the controller answers at each poll (bits of the input word), or the script's
// controls when it answers -1.
class piloted_platform : public headless_platform {
public:
    explicit piloted_platform(input_script script = input_script().idle(INT_MAX));
    std::function<int()> controller;
    // Called after every poll with what it left in joy[0].
    std::function<void()> after_poll;
    void poll_joystick() override;
    // The game keeps tbild.pcx's picture to its end on purpose; a test that
    // runs the program several times frees it here, while the library can.
    void stop_library() override;
};

// The library, the game files, the shared bitmaps and a begun campaign, in a
// scratch folder; torn down again at the end.
class mission_rig {
public:
    mission_rig();
    ~mission_rig();
    bool ready() const { return started; }

    // A mission pass of this mission at this difficulty (score 0), as the
    // campaign begins it; false when the campaign would end instead.
    bool begin(int mission, int difficulty);
    // How many events of the log, from `from` on, read exactly `text`.
    int count_events(const std::string &text, size_t from = 0) const;

    scratch_folder folder;
    piloted_platform platform;
    campaign_state state{};

private:
    bool started = false;
};

// The pilot: keeps B held, dodges the enemy shots and fallers it sees coming,
// and otherwise steers under the enemy nearest to the ship. Against the boss
// it stands where its shot will meet the boss and keeps out of the fan's way.
unsigned pilot_controls(const campaign_state &state);

// Accounts for every enemy of a mission: spawned by the tables, then shot,
// rammed (destroyed by the shot its touch placed), gone by itself (a seeker
// at the ship's row, a faller past the bottom), overwritten in place 20 by a
// spawn into a full list, or still alive. Feed it every poll and every frame.
class mission_ledger {
public:
    explicit mission_ledger(const campaign_state &start);
    // At the poll of a frame (the frame's spawns are in, nothing has moved yet).
    void at_poll(const campaign_state &state);
    // After the frame (after mission_frame, or after a pass that played none).
    void after_frame(const campaign_state &state);

    long spawned = 0, shot = 0, rammed = 0, left_by_themselves = 0, overwritten = 0;
    long points = 0;                  // of the enemies shot and rammed, at the profile's difficulty
    std::vector<std::string> faults;  // changes the ledger could not account for

private:
    void account_spawns(const campaign_state &now);
    void account_removals(const campaign_state &now);

    campaign_state last_frame;  // after the previous frame
    campaign_state at_poll_state;
    bool polled = false;        // this frame reached its poll
};

// Enemies the tables hold for the ticks 1 to `last_tick`.
long scheduled_up_to(int32_t last_tick);

// One whole mission flown by the pilot (or by no input at all), frame by
// frame through campaign_frame until it is won or lost (or frame_limit).
struct mission_result {
    frame_outcome outcome = frame_outcome::PLAYING;
    long frames = 0;                  // passes of the frame loop
    int32_t last_tick = 0;            // the last tick whose spawns were read
    bool ended_when_allowed = true;   // won in the first pass whose end test could pass
    long score = 0;
    int32_t health = 0;
    long alive = 0;
};
mission_result fly_mission(mission_rig &rig, mission_ledger &ledger, bool piloted, long frame_limit = 20000);

// The whole program, headless, in a scratch folder with the game files: the
// script plays the menus, and the controller may take over the joystick
// (for instance with the pilot while a campaign is in play).
class piloted_game {
public:
    explicit piloted_game(input_script script);
    // From start-up until the program leaves; its exit status.
    int run();

    scratch_folder folder;
    piloted_platform platform;
};
