// Mission 4 through the real mission frame: the campaign's pilot fights the
// boss whole at every difficulty, the end of the mission after the break-up,
// the score on screen, and a hit during the descent.

#include "campaign/boss.h"
#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string BOSS_HIT = "play_sample " + std::to_string(SND_HIT) + " 255 127 1000 once";
const std::string DRONE = "play_sample " + std::to_string(SND_GAME_LOOP) + " 255 127 1000 loop";

// The boss's points and strength by difficulty.
const int32_t BOSS_POINTS[4] = {0, 6000, 12000, 24000};
const int BOSS_HITS[4] = {0, 10, 20, 40};

// Every pixel of the number as the status line draws it (8x8 font, left edge
// at (10, 10)) shows colour 14.
bool score_shown(const pixels &shot, int32_t score)
{
    std::string text = std::to_string(score);
    BITMAP *glyphs = create_bitmap(text_length(font, text.c_str()), text_height(font));
    clear_to_color(glyphs, 0);
    textout_ex(glyphs, font, text.c_str(), 0, 0, 255, -1);
    bool shown = true;
    for (int j = 0; j < glyphs->h; j++)
        for (int i = 0; i < glyphs->w; i++)
            if (getpixel(glyphs, i, j) == 255 && shot.at(10 + i, 10 + j) != 14)
                shown = false;
    destroy_bitmap(glyphs);
    return shown;
}

} // namespace

TEST(boss_mission, the_pilot_fights_the_boss_at_every_difficulty_and_wins_on_leicht)
{
    const char *const names[] = {"", "Leicht", "Mittel", "Schwer"};
    for (int difficulty = 1; difficulty <= 3; difficulty++) {
        SCOPED_TRACE(names[difficulty]);
        mission_rig rig;
        ASSERT_TRUE(rig.ready());
        // Mission 3's schedule is still in the tables; mission 4 clears them.
        fill_spawn_tables_3();
        // The false ending plays first; then the boss waits above the screen.
        ASSERT_TRUE(rig.begin(4, difficulty));
        ASSERT_TRUE(rig.state.boss_active);
        const size_t fight_start = rig.platform.events().size();
        int attacks = 0;
        int16_t last_state = rig.state.boss_state;
        mission_ledger ledger(rig.state);
        rig.platform.on_frame = [&](BITMAP *) {
            attacks += last_state == BOSS_IDLE && rig.state.boss_state == BOSS_BOMB_FALLING;
            last_state = rig.state.boss_state;
            return true;
        };
        mission_result r = fly_mission(rig, ledger, true);

        ASSERT_NE(r.outcome, frame_outcome::PLAYING) << "neither won nor lost in " << r.frames << " frames";
        EXPECT_TRUE(ledger.faults.empty()) << ledger.faults.front();
        // No enemy ever enters; the score is the boss's points alone, once it is beaten.
        EXPECT_EQ(ledger.spawned, 0);
        EXPECT_EQ(ledger.points, 0);
        const bool won = r.outcome == frame_outcome::WON;
        EXPECT_EQ(r.score, won ? BOSS_POINTS[difficulty] : 0);
        EXPECT_TRUE(r.ended_when_allowed);
        const int hits = rig.count_events(BOSS_HIT, fight_start);
        if (won) {
            EXPECT_EQ(hits, BOSS_HITS[difficulty]);
            EXPECT_FALSE(rig.state.boss_active);
        }
        if (difficulty == 1) {
            EXPECT_TRUE(won) << "lost at tick " << r.last_tick;
        }
        // The jingle of the false ending plays on: nothing has started music since.
        std::string last_music;
        for (const platform_event &e : rig.platform.events())
            if (e.text.rfind("play_midi", 0) == 0 || e.text == "stop_midi")
                last_music = e.text;
        EXPECT_EQ(last_music, "play_midi " + std::to_string(MUS_JINGLE) + " loop");
        std::printf("boss %-6s: %s after %ld frames, %d hits, %d attacks, health %d, score %ld\n", names[difficulty],
                    won ? "won " : "lost", r.frames, hits, attacks, r.health, r.score);
    }
}

TEST(boss_mission, won_in_the_second_pass_after_the_break_up_with_the_points_on_screen_from_the_next_frame)
{
    mission_rig rig;
    ASSERT_TRUE(rig.ready());
    ASSERT_TRUE(rig.begin(4, 2));
    campaign_state &s = rig.state;
    // Long into the fight: the boss at the top, one hit from its end, a shot about to meet it.
    s.tick = 15000;
    s.boss_y = 0;
    s.boss_x = 100;
    s.boss_hp = 10;
    s.shot_active = true;
    s.shot_x = s.boss_x + 13;
    s.shot_y = 20;
    rig.platform.controller = [] { return 0; };
    std::vector<std::unique_ptr<pixels>> frames;
    rig.platform.on_frame = [&](BITMAP *scr) {
        frames.push_back(std::make_unique<pixels>(scr, 0, 20, 320, 200));
        return true;
    };

    // The frame of the hit: its picture, then the five break-up pictures and the wreck.
    EXPECT_EQ(campaign_frame(s), frame_outcome::PLAYING);
    EXPECT_FALSE(s.boss_active);
    EXPECT_EQ(s.tick, 10000);
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_FALSE(score_shown(*frames[0], 12000));
    EXPECT_TRUE(score_shown(*frames[0], 0));
    // The next frame's status line has the points.
    EXPECT_EQ(campaign_frame(s), frame_outcome::PLAYING);
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_TRUE(score_shown(*frames[7], 12000));
    // And the pass after it finds the mission won.
    EXPECT_EQ(campaign_frame(s), frame_outcome::WON);
    EXPECT_EQ(frames.size(), 8u);
    EXPECT_EQ(profile.score, 12000);
}

TEST(boss_mission, a_shot_that_meets_the_boss_above_the_screen_hits_it_once)
{
    // At y -20 the window covers shot_y -23 to 11. The hit puts the shot at
    // -1; the next frame moves it to -4 and ends it, with the boss at -19:
    // still inside the window, but spent.
    for (int32_t shot_y : {14, 11, 5, 2}) {
        mission_rig rig;
        ASSERT_TRUE(rig.ready());
        ASSERT_TRUE(rig.begin(4, 1));
        campaign_state &s = rig.state;
        s.boss_x = 145;
        s.boss_y = -20;
        s.shot_active = true;
        s.shot_x = 150;
        s.shot_y = shot_y;
        rig.platform.controller = [] { return 0; };
        const size_t from = rig.platform.events().size();
        for (int pass = 0; pass < 4; pass++)
            ASSERT_EQ(campaign_frame(s), frame_outcome::PLAYING);
        EXPECT_EQ(s.boss_hp, 90) << shot_y;
        EXPECT_EQ(rig.count_events(BOSS_HIT, from), 1) << shot_y;
        EXPECT_FALSE(s.shot_active) << shot_y;
    }
}
