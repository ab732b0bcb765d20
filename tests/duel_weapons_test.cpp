// The duel's shield and laser headless: the energy tick on the virtual clock,
// the shield request, and the laser beam by direction, read back from the
// presented screens and the back buffer.

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/weapons.h"
#include "duel_stage.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// --- The energy tick

TEST(duel_energy, one_tick_from_a_given_state)
{
    struct row {
        const char *name;
        int16_t shield_unlocked, laser_unlocked;
        int16_t active, shield, laser;                 // before
        int16_t active_after, shield_after, laser_after;
    };
    const row rows[] = {
        {"charging", 1, 1, 0, 0, 0, 0, 1, 1},
        {"full stays full", 1, 1, 0, 16, 16, 0, 16, 16},
        {"on drains by 3", 1, 1, 1, 16, 16, 1, 13, 16},
        {"on at 4 leaves 1", 1, 1, 1, 4, 5, 1, 1, 6},
        {"on at 3 goes off at 0", 1, 1, 1, 3, 5, 0, 0, 6},
        {"on at 1 goes off at 0", 1, 1, 1, 1, 5, 0, 0, 6},
        {"no shield: nothing of it changes", 0, 1, 0, 0, 7, 0, 0, 8},
        {"no laser: nothing of it changes", 1, 0, 0, 7, 0, 0, 8, 0},
    };
    for (const row &r : rows) {
        for (int p = 0; p < 2; p++) {
            duel_player[p] = {0, 10, 50, r.shield_unlocked, r.laser_unlocked};
            shield_active[p] = r.active;
            shield_energy[p] = r.shield;
            laser_energy[p] = r.laser;
        }
        duel_energy_tick();
        for (int p = 0; p < 2; p++) {
            EXPECT_EQ(shield_active[p].load(), r.active_after) << r.name;
            EXPECT_EQ(shield_energy[p].load(), r.shield_after) << r.name;
            EXPECT_EQ(laser_energy[p].load(), r.laser_after) << r.name;
        }
    }
}

// The energies of both players after every tick of a fight, as "shield/laser/active".
struct energy_log {
    std::vector<std::string> at_tick[2];
    std::vector<long> laser_fired_at;
};

energy_log run_fight_with_ticks(duel_stage &s, int mode, int seconds)
{
    energy_log log;
    s.keep_shots = false;
    s.platform.on_event = [&](const platform_event &e) {
        // A rest ends at the tick's time; the values are read after each frame below.
        if (e.text.rfind("play_sample 43", 0) == 0)
            log.laser_fired_at.push_back(e.time_ms);
    };
    s.run([&] {
        apply_duel_preset(mode);
        start_duel_fight(1);
        // The ships away from their panels, in the open.
        duel_ships[0].x = 100;
        duel_ships[0].y = 175;
        duel_ships[1].x = 200;
        duel_ships[1].y = 175;
        long last_second = 0;
        while (s.platform.now() < seconds * 1000L) {
            duel_fight_frame();
            long second = s.platform.now() / 1000;
            if (second != last_second) {
                last_second = second;
                for (int p = 0; p < 2; p++)
                    log.at_tick[p].push_back(std::to_string(shield_energy[p].load()) + "/" +
                                             std::to_string(laser_energy[p].load()) + "/" +
                                             std::to_string(shield_active[p].load()));
            }
        }
    });
    return log;
}

TEST(duel_energy, techno_charges_both_weapons_to_16_in_16_ticks)
{
    duel_stage s(fight_frames(0, 2000));
    ASSERT_TRUE(s.ready());
    const energy_log log = run_fight_with_ticks(s, 3, 18);
    ASSERT_EQ(log.at_tick[0].size(), 18u);
    for (int p = 0; p < 2; p++)
        for (int tick = 1; tick <= 18; tick++) {
            const int e = tick < 16 ? tick : 16;
            EXPECT_EQ(log.at_tick[p][tick - 1], std::to_string(e) + "/" + std::to_string(e) + "/0")
                << "player " << p << " tick " << tick;
        }
}

TEST(duel_energy, a_shield_switched_on_at_16_drains_and_charges_again_from_0)
{
    // Delete held from the start: nothing below 16, then on at once.
    duel_stage s(fight_frames(0, 2600, {KEY_DEL}));
    ASSERT_TRUE(s.ready());
    const energy_log log = run_fight_with_ticks(s, 3, 25);
    const std::vector<std::string> expected_from_15 = {"15/15/0", "16/16/1", "13/16/1", "10/16/1", "7/16/1",
                                                       "4/16/1",  "1/16/1",  "0/16/0",  "1/16/0",  "2/16/0"};
    const std::vector<std::string> seen(log.at_tick[0].begin() + 14, log.at_tick[0].begin() + 24);
    EXPECT_EQ(seen, expected_from_15);
    for (int tick = 1; tick < 16; tick++)
        EXPECT_EQ(log.at_tick[0][tick - 1].back(), '0') << tick;
    // The second player's key was not held.
    EXPECT_EQ(log.at_tick[1][20], "16/16/0");
}

TEST(duel_energy, sudden_death_and_normal_keep_the_bars_empty_and_the_keys_do_nothing)
{
    for (int mode : {1, 2}) {
        duel_stage s(fight_frames(0, 2000, {KEY_DEL, KEY_RSHIFT, KEY_1, KEY_2}));
        ASSERT_TRUE(s.ready());
        int bar_pixels = 0;
        s.on_frame = [&](BITMAP *scr) {
            // Rows 10..17 of both panels: the shield and laser bars (once the frames draw the panels).
            if (s.platform.frames_presented() < 2)
                return;
            bar_pixels += 32 * 8 - count_colour_in(pixels(scr, 20, 20 + 25, 32, 8), 0, 0, 0, 32, 8);
            bar_pixels += 32 * 8 - count_colour_in(pixels(scr, 275, 20 + 175, 32, 8), 0, 0, 0, 32, 8);
        };
        const energy_log log = run_fight_with_ticks(s, mode, 18);
        for (int p = 0; p < 2; p++)
            EXPECT_EQ(log.at_tick[p].back(), "0/0/0") << "mode " << mode;
        EXPECT_TRUE(log.laser_fired_at.empty()) << "mode " << mode;
        EXPECT_EQ(bar_pixels, 0) << "mode " << mode;
    }
}

TEST(duel_energy, each_weapon_charges_only_where_the_line_up_enabled_it)
{
    duel_stage s(fight_frames(0, 1800));
    ASSERT_TRUE(s.ready());
    s.keep_shots = false;
    ASSERT_TRUE(s.run([&] {
        duel_player[0] = {0, 10, 50, 1, 0};
        duel_player[1] = {0, 10, 50, 0, 1};
        start_duel_fight(2);
        for (int i = 0; i < 1750; i++)
            duel_fight_frame();
    }));
    EXPECT_EQ(shield_energy[0].load(), 16);
    EXPECT_EQ(laser_energy[0].load(), 0);
    EXPECT_EQ(shield_energy[1].load(), 0);
    EXPECT_EQ(laser_energy[1].load(), 16);
}

TEST(duel_energy, the_next_fight_starts_from_0_and_the_tick_keeps_its_rhythm)
{
    duel_stage s(fight_frames(0, 1000));
    ASSERT_TRUE(s.ready());
    s.keep_shots = false;
    ASSERT_TRUE(s.run([&] {
        apply_duel_preset(3);
        start_duel_fight(1);
        for (int i = 0; i < 550; i++)   // 5.5 s
            duel_fight_frame();
        EXPECT_EQ(laser_energy[0].load(), 5);
        start_duel_fight(3);
        EXPECT_EQ(laser_energy[0].load(), 0);
        EXPECT_EQ(shield_energy[1].load(), 0);
        for (int i = 0; i < 50; i++)    // to 6.0 s: the tick of second 6 comes on time
            duel_fight_frame();
        EXPECT_EQ(laser_energy[0].load(), 1);
    }));
}

// --- The laser

void frames(int n)
{
    for (int i = 0; i < n; i++)
        duel_fight_frame();
}

struct place {
    int x, y;
};

// Techno, both ships where the case wants them, an empty screen but for the
// case's walls, and the first player's laser charged.
void laser_stage(place first, int facing, place second)
{
    apply_duel_preset(3);
    start_duel_fight(1);
    clear_bitmap(back_buffer);
    duel_ships[0].x = first.x;
    duel_ships[0].y = first.y;
    duel_ships[0].facing = facing;
    duel_ships[1].x = second.x;
    duel_ships[1].y = second.y;
    for (duel_ship &ship : duel_ships)
        ship.moving = ship.engine_sound_on = 0;
}

// Positions along the beam where the piece is drawn on the beam's screen.
std::vector<int> pieces_drawn(const pixels &shot, int facing, int across)
{
    const bool vertical = facing == FACING_UP || facing == FACING_DOWN;
    BITMAP *piece = duel_picture(vertical ? SPR_LASER_BEAM_V : SPR_LASER_BEAM_H);
    std::vector<int> found;
    for (int along = 0; along < (vertical ? 200 : 320); along++) {
        bool here = true;
        for (int i = 0; i < 5; i++) {
            const int x = vertical ? across + i : along, y = vertical ? along : across + i;
            if (x < 0 || x >= 320 || y < 0 || y >= 200 || shot.at(x, y) != getpixel(piece, vertical ? i : 0, vertical ? 0 : i))
                here = false;
        }
        if (here)
            found.push_back(along);
    }
    return found;
}

std::vector<int> range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        r.push_back(i);
    if (from > to)
        std::reverse(r.begin(), r.end());
    return r;
}

TEST(duel_laser, the_beam_by_direction_to_a_wall)
{
    // The first ship at (150, 100); a wall line across the beam's path.
    struct row {
        const char *name;
        int facing;
        int wall_x, wall_y, wall_w, wall_h;
        int across;                   // the beam's column (vertical) or row (horizontal)
        int first_piece, last_piece;  // along the beam
        int head, head_x, head_y;
        int erase_from, erase_to;     // along the beam, cleared after the pause
    };
    const row rows[] = {
        {"up", FACING_UP, 100, 40, 120, 1, 155, 96, 41, SPR_LASER_HEAD_UP, 155, 97, 41, 101},
        {"down", FACING_DOWN, 100, 160, 120, 1, 155, 118, 159, SPR_LASER_HEAD_DOWN, 155, 115, 115, 159},
        {"left", FACING_LEFT, 60, 50, 1, 120, 105, 147, 61, SPR_LASER_HEAD_LEFT, 147, 105, 61, 166},
        {"right", FACING_RIGHT, 250, 50, 1, 120, 105, 168, 249, SPR_LASER_HEAD_RIGHT, 165, 105, 165, 249},
    };
    for (const row &r : rows) {
        // The pause of 100 ms lies between the second frame and the third.
        duel_stage s(fight_frames(std::vector<unsigned>(14, 0u), {{}, {KEY_RSHIFT}}));
        ASSERT_TRUE(s.ready());
        long paused_from = -1, paused_to = -1;
        s.platform.on_event = [&](const platform_event &e) {
            if (e.text == "rest 100")
                paused_from = e.time_ms;
            else if (paused_from >= 0 && paused_to < 0)
                paused_to = e.time_ms;
        };
        ASSERT_TRUE(s.run([&] {
            laser_stage({150, 100}, r.facing, {20, 20});
            rectfill(back_buffer, r.wall_x, r.wall_y, r.wall_x + r.wall_w - 1, r.wall_y + r.wall_h - 1, WALL_COLOUR);
            frames(1);
            laser_energy[0] = 16;
            frames(2);
        })) << r.name;
        // Start present, frames 1 and 2, the beam's own present, frame 3.
        ASSERT_EQ(s.shots.size(), 5u) << r.name;
        const pixels &beam = s.shots[3];
        // Along the beam, outside the head (some of its rows look like a piece).
        const bool vertical = r.facing == FACING_UP || r.facing == FACING_DOWN;
        const int head_from = vertical ? r.head_y : r.head_x, head_to = head_from + 2;
        auto outside_head = [&](std::vector<int> v) {
            v.erase(std::remove_if(v.begin(), v.end(), [&](int a) { return a >= head_from && a <= head_to; }),
                    v.end());
            return v;
        };
        std::vector<int> expected = outside_head(range(r.first_piece, r.last_piece));
        std::vector<int> drawn = outside_head(pieces_drawn(beam, r.facing, r.across));
        EXPECT_EQ(drawn, expected) << r.name;
        // The head, where no beam piece lies over it (the left beam's first piece covers its first column).
        BITMAP *head = duel_picture(r.head);
        const int skip = r.facing == FACING_LEFT ? 1 : 0;
        int differing = 0;
        for (int j = 0; j < head->h; j++)
            for (int i = skip; i < head->w; i++)
                differing += beam.at(r.head_x + i, r.head_y + j) != getpixel(head, i, j);
        EXPECT_EQ(differing, 0) << r.name;
        EXPECT_EQ(laser_energy[0].load(), 0) << r.name;
        EXPECT_EQ(paused_to - paused_from, 100) << r.name;
        EXPECT_EQ(s.count_events("play_sample 43 255 127 1000 once"), 1) << r.name;
        // After the pause the erase range is colour 0 on the next frame, the wall untouched.
        const pixels &after = s.shots[4];
        int left_over = 0;
        for (int along : range(r.erase_from, r.erase_to))
            for (int i = 0; i < 5; i++) {
                const int x = vertical ? r.across + i : along, y = vertical ? along : r.across + i;
                const bool in_ship = x >= 150 && x < 165 && y >= 100 && y < 115;   // drawn again
                left_over += !in_ship && after.at(x, y) != 0;
            }
        EXPECT_EQ(left_over, 0) << r.name;
        EXPECT_EQ(vertical ? after.at(r.across, r.wall_y) : after.at(r.wall_x, r.across), WALL_COLOUR) << r.name;
    }
}

} // namespace
