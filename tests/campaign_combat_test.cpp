// The mission frame's combat, one situation at a time: the state is set up by
// hand on a begun campaign with empty spawn tables, the frame runs with the
// controls the case holds, and the case reads the state, the screen and the
// sounds.

#include "campaign/boss.h"
#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"
#include "mission_fixture.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void put(campaign_state &s, std::initializer_list<enemy> list)
{
    s.enemy_count = 0;
    for (const enemy &e : list)
        s.enemies[s.enemy_count++] = e;
}

struct combat : mission_fixture {};

} // namespace

TEST_F(combat, enemies_come_and_go_as_the_cases_say)
{
    struct row {
        const char *name;
        int difficulty;
        std::function<void(campaign_state &)> setup;
        unsigned controls;
        int frames;
        std::function<void(const campaign_state &, long score_gained)> check;
    };
    const row rows[] = {
        {"the 21st enemy overwrites place 20 without points", 1,
         [](campaign_state &st) {
             st.enemy_count = 0;
             for (int i = 0; i < MAX_ENEMIES; i++)
                 st.enemies[st.enemy_count++] = enemy_at(ENEMY_SWEEPER, 10 * i, 5 * i);
             tracker_spawns[1] = st.tick;
         },
         0, 1,
         [](const campaign_state &st, long gained) {
             EXPECT_EQ(st.enemy_count, MAX_ENEMIES);
             EXPECT_EQ(st.enemies[MAX_ENEMIES - 1].kind, ENEMY_TRACKER);
             for (int i = 0; i < MAX_ENEMIES - 1; i++)
                 EXPECT_EQ(st.enemies[i].kind, ENEMY_SWEEPER);
             EXPECT_EQ(gained, 0);
             EXPECT_EQ(st.explosion_frame, 0);
         }},
        {"the 20th enemy takes place 20", 1,
         [](campaign_state &st) {
             st.enemy_count = 0;
             for (int i = 0; i < MAX_ENEMIES - 1; i++)
                 st.enemies[st.enemy_count++] = enemy_at(ENEMY_SWEEPER, 10 * i, 5 * i);
             tracker_spawns[1] = st.tick;
         },
         0, 1,
         [](const campaign_state &st, long) {
             EXPECT_EQ(st.enemy_count, MAX_ENEMIES);
             EXPECT_EQ(st.enemies[MAX_ENEMIES - 1].kind, ENEMY_TRACKER);
             for (int i = 0; i < MAX_ENEMIES - 1; i++)
                 EXPECT_EQ(st.enemies[i].kind, ENEMY_SWEEPER);
         }},
        {"a seeker reaching row 180 beside the ship vanishes without points or damage", 1,
         [](campaign_state &st) { put(st, {enemy_at(ENEMY_SEEKER, 260, 179)}); }, 0, 2,
         [](const campaign_state &st, long gained) {
             EXPECT_EQ(st.enemy_count, 0);
             EXPECT_EQ(gained, 0);
             EXPECT_EQ(st.health, 50);
             EXPECT_EQ(st.explosion_frame, 0);
         }},
        {"a faller at 199 stays, at 201 it is gone", 1,
         [](campaign_state &st) { put(st, {enemy_at(ENEMY_FALLER, 0, 197), enemy_at(ENEMY_FALLER, 30, 199)}); }, 0, 1,
         [](const campaign_state &st, long) {
             ASSERT_EQ(st.enemy_count, 1);
             EXPECT_EQ(st.enemies[0].y, 199);
             EXPECT_EQ(st.enemies[0].x, 0);
         }},
        {"a shot that has just left the top still hits a seeker entering at -20", 1,
         [](campaign_state &st) {
             put(st, {enemy_at(ENEMY_SEEKER, 95, -20)});
             st.shot_active = true;
             st.shot_x = 100;
             st.shot_y = 0;
         },
         0, 1,
         [](const campaign_state &st, long gained) {
             EXPECT_EQ(st.enemy_count, 0);
             EXPECT_EQ(gained, 25);
             EXPECT_EQ(st.explosion_frame, 1);
             EXPECT_EQ(st.explosion_x, 95);
             EXPECT_EQ(st.explosion_y, -20);
             EXPECT_FALSE(st.shot_active);
         }},
        {"of two enemies under the shot only the earlier place dies", 2,
         [](campaign_state &st) {
             put(st, {enemy_at(ENEMY_SEEKER, 100, 50), enemy_at(ENEMY_FALLER, 100, 50)});
             st.shot_active = true;
             st.shot_x = 105;
             st.shot_y = 63;
         },
         0, 1,
         [](const campaign_state &st, long gained) {
             ASSERT_EQ(st.enemy_count, 1);
             EXPECT_EQ(st.enemies[0].kind, ENEMY_FALLER);
             EXPECT_EQ(gained, 50);
         }},
        {"touching a faller on Schwer costs 60 now and gives 400 in the next frame", 3,
         [](campaign_state &st) { put(st, {enemy_at(ENEMY_FALLER, 300, 163)}); }, 0, 1,
         [](const campaign_state &st, long gained) {
             EXPECT_EQ(st.health, -10);
             EXPECT_EQ(gained, 0);
             EXPECT_TRUE(st.shot_active);
             EXPECT_EQ(st.shot_x, 305);
             EXPECT_EQ(st.shot_y, 170);
         }},
        {"two enemies touch: both do damage, the shot goes on the leftmost", 1,
         // After their moves: the faller at (290, 166), the seeker at (295, 170).
         [](campaign_state &st) { put(st, {enemy_at(ENEMY_FALLER, 290, 164), enemy_at(ENEMY_SEEKER, 294, 169)}); }, 0, 1,
         [](const campaign_state &st, long) {
             EXPECT_EQ(st.health, 50 - 15 - 10);
             EXPECT_TRUE(st.shot_active);
             EXPECT_EQ(st.shot_x, 295);
             EXPECT_EQ(st.shot_y, 171);
         }},
        {"of two touching at the same x the shot goes on the higher one", 1,
         [](campaign_state &st) { put(st, {enemy_at(ENEMY_FALLER, 290, 164), enemy_at(ENEMY_SEEKER, 289, 169)}); }, 0, 1,
         [](const campaign_state &st, long) {
             EXPECT_EQ(st.shot_x, 295);
             EXPECT_EQ(st.shot_y, 171);
         }},
        {"the stick stops the ship at 0", 1, [](campaign_state &st) { st.ship_x = 2; }, PAD_LEFT, 5,
         [](const campaign_state &st, long) { EXPECT_EQ(st.ship_x, 0); }},
        {"the stick stops the ship at 305", 1, [](campaign_state &st) { st.ship_x = 301; }, PAD_RIGHT, 6,
         [](const campaign_state &st, long) { EXPECT_EQ(st.ship_x, 305); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        profile.difficulty = static_cast<int16_t>(r.difficulty);
        profile.score = 0;
        s.health = 50;
        s.ship_x = 300;
        s.shot_active = false;
        s.explosion_frame = 0;
        clear_spawn_tables();
        r.setup(s);
        controls = r.controls;
        frames(r.frames);
        r.check(s, profile.score);
    }
    // The faller that cost 60 is destroyed by the placed shot in the next frame.
    profile.difficulty = 3;
    profile.score = 0;
    s.health = 50;
    s.shot_active = false;
    put(s, {enemy_at(ENEMY_FALLER, 300, 163)});
    controls = 0;
    frames(2);
    EXPECT_EQ(profile.score, 400);
    EXPECT_EQ(s.enemy_count, 0);
    EXPECT_TRUE(s.ship_destroyed);
}

TEST_F(combat, enemy_shots_lose_the_ship_after_three_hits_on_schwer_and_ten_on_leicht)
{
    struct row {
        int difficulty, hits;
        bool lost;
        int health = 50;   // before the hits
    };
    // Also one hit that leaves health 1, which flies on, and one that leaves 0.
    const row rows[] = {{3, 2, false}, {3, 3, true}, {1, 9, false}, {1, 10, true}, {2, 5, true},
                        {1, 1, false, 6},  {1, 1, true, 5},  {3, 1, false, 21}, {3, 1, true, 20}};
    for (const row &r : rows) {
        SCOPED_TRACE("difficulty " + std::to_string(r.difficulty) + ", " + std::to_string(r.hits) + " hits from " +
                     std::to_string(r.health));
        profile.difficulty = static_cast<int16_t>(r.difficulty);
        s.health = r.health;
        s.ship_destroyed = false;
        s.ship_x = 200;
        put(s, {enemy_at(ENEMY_TRACKER, 0, 40)});
        for (int i = 0; i < r.hits; i++) {
            // The tracker's shot right on the ship: it hits in this frame.
            enemy &tracker = s.enemies[0];
            tracker.shot_x = s.ship_x + 5;
            tracker.shot_y = s.ship_y + 2;
            int fired_from = tracker.x;  // the tracker may step towards the ship after firing
            size_t from = rig.platform.events().size();
            frames(1);
            ASSERT_EQ(sounds(SND_HIT, from), 1);
            // Fired anew in the same frame, with its sound.
            EXPECT_EQ(sounds(SND_SHOT, from), 1);
            EXPECT_EQ(tracker.shot_x, fired_from + 7);
            EXPECT_EQ(tracker.shot_y, tracker.y + 15);
        }
        frames(1);
        EXPECT_EQ(s.ship_destroyed, r.lost);
        const int damage[3] = {5, 10, 20};
        EXPECT_EQ(s.health, r.lost ? 200 : r.health - r.hits * damage[r.difficulty - 1]);
    }
}

TEST_F(combat, the_health_bar_at_health_10_is_the_bars_right_most_10_columns_at_x_310)
{
    // And at health 1, the last health a ship flies with: its right-most column at x 319.
    for (int health : {10, 1}) {
        SCOPED_TRACE("health " + std::to_string(health));
        s.health = health;
        int top = s.scroll_row;
        frames(1);
        ASSERT_TRUE(shown);
        EXPECT_FALSE(s.ship_destroyed);
        BITMAP *bar = static_cast<BITMAP *>(game_data[SPR_HEALTH_BAR].dat);
        for (int y = 0; y < 10; y++) {
            for (int i = 0; i < health; i++)
                ASSERT_EQ(shown->at(320 - health + i, y), getpixel(bar, 50 - health + i, y)) << i << "," << y;
            // Left of it the background shows.
            EXPECT_EQ(shown->at(319 - health, y), getpixel(s.background, 319 - health, top + y));
        }
    }
}

TEST_F(combat, the_background_scrolls_one_row_every_second_frame_without_a_seam_or_row_0)
{
    // Two refills, one of each kind, on the way.
    std::unique_ptr<pixels> previous;
    int stepped = 0;
    BITMAP *picture = static_cast<BITMAP *>(game_data[BMP_MISSION_BACKGROUND].dat);
    for (int frame = 0; frame < 900; frame++) {
        bool steps = s.half_step;
        int row = s.scroll_row;
        bool flipped = s.scroll_flipped;
        // What the window's row 30 should show: the buffer as it is before the frame.
        std::vector<int> expected_row;
        for (int x = 0; x < 260; x += 7)
            expected_row.push_back(getpixel(s.background, x, row + 30));
        frames(1);
        ASSERT_GE(s.scroll_row, 1);
        ASSERT_LE(s.scroll_row, 200);
        // Every frame shows the buffer from the current row, which is never row 0.
        ASSERT_GE(row, 1);
        for (int x = 0, i = 0; x < 260; x += 7, i++)
            ASSERT_EQ(shown->at(x, 30), expected_row[i]) << frame;
        if (!steps) {
            ASSERT_EQ(s.scroll_row, row);
            continue;
        }
        if (row == 1) {
            // The refill: swapped halves when the flag said so, the flag turned.
            EXPECT_EQ(s.scroll_row, 200);
            EXPECT_EQ(s.scroll_flipped, !flipped);
            int upper = flipped ? 200 : 0;
            for (int x = 0; x < 320; x += 5) {
                ASSERT_EQ(getpixel(s.background, x, 0), getpixel(picture, x, upper));
                ASSERT_EQ(getpixel(s.background, x, 399), getpixel(picture, x, 399 - upper));
            }
        }
        // The picture moves down one row from one step to the next.
        if (previous) {
            for (int y = 20; y < 170; y++)
                for (int x = 0; x < 260; x += 3)
                    ASSERT_EQ(shown->at(x, y + 1), previous->at(x, y)) << "frame " << frame << " (" << x << ", " << y << ")";
        }
        previous = std::make_unique<pixels>(*shown);
        stepped++;
    }
    EXPECT_EQ(stepped, 450);
}

TEST_F(combat, a_lost_ships_explosion_ends_the_game_after_35_frames_and_a_shot_enemy_restarts_it)
{
    for (int restart_at : {0, 12}) {
        SCOPED_TRACE(restart_at);
        profile.difficulty = 1;
        s.health = 0;
        s.ship_destroyed = false;
        s.explosion_frame = 0;
        s.enemy_count = 0;
        s.ship_x = 150;
        int n = 0;
        bool over = false;
        while (!over && n < 100) {
            n++;
            if (n == restart_at) {
                // A seeker right over the shot: it is destroyed in this frame.
                put(s, {enemy_at(ENEMY_SEEKER, 40, 60)});
                s.shot_active = true;
                s.shot_x = 45;
                s.shot_y = 70;
            }
            over = mission_frame(s);
            ASSERT_TRUE(s.ship_destroyed);
            // Held at the (unseen) ship, also when a shot enemy restarted it a frame before.
            if (!over && n != restart_at) {
                EXPECT_EQ(s.explosion_x, 150);
            }
        }
        EXPECT_EQ(n, restart_at + 35);
    }
}

// --- The erase step's blank squares are never seen

namespace {

// The background buffer in stripes of colours 1 to 200, so that colour 0 on
// screen can only be a blank square.
void stripe_background(BITMAP *background)
{
    for (int y = 0; y < background->h; y++)
        for (int x = 0; x < background->w; x++)
            putpixel(background, x, y, 1 + (x / 5 + y) % 200);
}

// The first pixel of colour 0 below the bars (rows 10 to 199), outside the
// rectangle left out, as "(x, y)"; empty when there is none.
std::string first_blank(const pixels &shot, int out_x = 0, int out_y = 0, int out_w = 0, int out_h = 0)
{
    for (int y = 10; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            bool left_out = x >= out_x && x < out_x + out_w && y >= out_y && y < out_y + out_h;
            if (!left_out && shot.at(x, y) == 0)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

// The boss on Leicht at (100, 0) over a striped background, no enemy, the
// ship at x 150.
void boss_over_stripes(campaign_state &s)
{
    stripe_background(s.background);
    profile.difficulty = 1;
    s.enemy_count = 0;
    s.ship_x = 150;
    boss_start(s, 1);
    s.boss_x = 100;
    s.boss_y = 0;
}

} // namespace

TEST_F(combat, no_frame_shows_the_blank_squares_the_erase_step_leaves_behind_the_ship_enemies_and_shots)
{
    stripe_background(s.background);
    profile.difficulty = 1;
    s.ship_x = 150;
    put(s, {enemy_at(ENEMY_SEEKER, 60, 40), enemy_at(ENEMY_SWEEPER, 20, 70), enemy_at(ENEMY_TRACKER, 230, 30),
            enemy_at(ENEMY_FALLER, 120, 20)});
    s.shot_active = true;
    s.shot_x = 156;
    s.shot_y = 150;
    controls = PAD_RIGHT;
    // Two frames of each half of the scroll's step.
    for (int frame = 0; frame < 4; frame++) {
        SCOPED_TRACE(frame);
        frames(1);
        ASSERT_TRUE(shown);
        ASSERT_EQ(s.enemy_count, 4);
        ASSERT_TRUE(s.shot_active);
        EXPECT_EQ(first_blank(*shown), "");
        // The erase step is still there: it has just blanked the squares the next frame must cover.
        EXPECT_EQ(count_colour_in(pixels(back_buffer), 0, s.ship_x - 1, s.ship_y, 15, 15), 15 * 15);
    }
}

TEST_F(combat, no_frame_of_the_boss_fight_shows_a_blank_square_behind_the_bomb_or_the_fan)
{
    boss_over_stripes(s);
    struct row {
        int16_t boss_state;
        int32_t first_fan_x;
    };
    for (const row &r : {row{1, 0}, row{3, 80}}) {
        SCOPED_TRACE(r.boss_state);
        s.boss_state = r.boss_state;
        s.bomb_x = 110;
        s.bomb_y = 40;
        for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
            s.fan_x[i] = r.first_fan_x + 20 * i;
            s.fan_y[i] = 90;
        }
        for (int frame = 0; frame < 2; frame++) {
            frames(1);
            ASSERT_TRUE(shown);
            ASSERT_EQ(s.boss_state, r.boss_state);
            EXPECT_EQ(first_blank(*shown), "") << frame;
        }
    }
}

TEST_F(combat, the_boss_breaks_up_over_the_frame_just_shown_with_the_ship_in_it)
{
    boss_over_stripes(s);
    s.boss_hp = 10;
    // The shot climbs into the boss's middle in this frame.
    s.shot_active = true;
    s.shot_x = 113;
    s.shot_y = 18;
    std::vector<pixels> seen;
    rig.platform.on_frame = [&seen](BITMAP *scr) {
        seen.emplace_back(scr, 0, 20, 320, 200);
        return true;
    };
    frames(1);
    ASSERT_FALSE(s.boss_active);
    // The frame of play, then five break-up pictures and the wreck.
    ASSERT_EQ(seen.size(), 7u);
    for (size_t k = 1; k < seen.size(); k++) {
        SCOPED_TRACE(k);
        // Outside the boss's place nothing changed: the ship is still there, no square instead.
        int changed = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (!(x >= 100 && x < 129 && y < 31))
                    changed += seen[k].at(x, y) != seen[0].at(x, y);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(first_blank(seen[k], 100, 0, 29, 31), "");
    }
}
