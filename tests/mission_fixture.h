#pragma once
// A begun campaign in mission 1 with nothing scheduled, for tests that play
// single mission frames: the controls they hold and the last frame shown.

#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// An enemy of the kind at (x, y), going right, with its shot in line with its
// middle at row 120: falling, below the play area's middle and far from the ship.
inline enemy enemy_at(int32_t kind, int32_t x, int32_t y)
{
    enemy e{};
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.shot_x = x + 7;
    e.shot_y = 120;
    return e;
}

struct mission_fixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(rig.ready());
        ASSERT_TRUE(rig.begin(1, 1));
        clear_spawn_tables();
        rig.platform.controller = [this]() { return static_cast<int>(controls); };
        rig.platform.on_frame = [this](BITMAP *scr) {
            shown = std::make_unique<pixels>(scr, 0, 20, 320, 200);
            return true;
        };
    }
    // Plays n frames; true when one of them reported the game over.
    bool frames(int n)
    {
        bool over = false;
        for (int i = 0; i < n; i++)
            over = mission_frame(rig.state) || over;
        return over;
    }
    // How often the sample was played at full volume since event `from`.
    int sounds(int sample, size_t from) const
    {
        return rig.count_events("play_sample " + std::to_string(sample) + " 255 127 1000 once", from);
    }

    mission_rig rig;
    campaign_state &s = rig.state;
    unsigned controls = 0;
    std::unique_ptr<pixels> shown;  // the last frame presented
};
