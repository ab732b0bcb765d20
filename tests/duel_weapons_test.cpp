// The duel's shield and laser headless: the energy tick on the virtual clock,
// the shield request, and the laser beam by direction, read back from the
// presented screens and the back buffer.

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "duel_stage.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
            duel.shield_active[p].set(r.active);
            duel.shield_energy[p].set(r.shield);
            duel.laser_energy[p].set(r.laser);
        }
        duel_energy_tick();
        for (int p = 0; p < 2; p++) {
            EXPECT_EQ(duel.shield_active[p].get(), r.active_after) << r.name;
            EXPECT_EQ(duel.shield_energy[p].get(), r.shield_after) << r.name;
            EXPECT_EQ(duel.laser_energy[p].get(), r.laser_after) << r.name;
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
        duel.ships[0].x = 100;
        duel.ships[0].y = 175;
        duel.ships[1].x = 200;
        duel.ships[1].y = 175;
        long last_second = 0;
        while (s.platform.now() < seconds * 1000L) {
            duel_fight_frame();
            long second = s.platform.now() / 1000;
            if (second != last_second) {
                last_second = second;
                for (int p = 0; p < 2; p++)
                    log.at_tick[p].push_back(std::to_string(duel.shield_energy[p].get()) + "/" +
                                             std::to_string(duel.laser_energy[p].get()) + "/" +
                                             std::to_string(duel.shield_active[p].get()));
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
    EXPECT_EQ(duel.shield_energy[0].get(), 16);
    EXPECT_EQ(duel.laser_energy[0].get(), 0);
    EXPECT_EQ(duel.shield_energy[1].get(), 0);
    EXPECT_EQ(duel.laser_energy[1].get(), 16);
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
        EXPECT_EQ(duel.laser_energy[0].get(), 5);
        start_duel_fight(3);
        EXPECT_EQ(duel.laser_energy[0].get(), 0);
        EXPECT_EQ(duel.shield_energy[1].get(), 0);
        for (int i = 0; i < 50; i++)    // to 6.0 s: the tick of second 6 comes on time
            duel_fight_frame();
        EXPECT_EQ(duel.laser_energy[0].get(), 1);
    }));
}

// --- The laser

void frames(int n)
{
    for (int i = 0; i < n; i++)
        duel_fight_frame();
}

// Techno, both ships where the case wants them, an empty screen but for the
// case's walls, and the first player's laser charged.
void laser_stage(place first, int facing, place second)
{
    apply_duel_preset(3);
    start_duel_fight(1);
    clear_bitmap(back_buffer);
    place_ships(first, second);
    duel.ships[0].facing = facing;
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
            duel.laser_energy[0].set(16);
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
        EXPECT_EQ(duel.laser_energy[0].get(), 0) << r.name;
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

namespace {

// One laser shot of the first ship at (150, 100) in the second frame; `prepare`
// draws into the cleared back buffer before the first frame. The screens are
// the start, frames 1 and 2, the beam's own, frame 3.
struct laser_shot {
    laser_shot(int facing, place target, const std::function<void()> &prepare, bool target_shield = false)
        : s(fight_frames(std::vector<unsigned>(14, 0u), {{}, {KEY_RSHIFT}}))
    {
        s.platform.on_event = [this](const platform_event &e) {
            if (e.text == "rest 100")
                paused = true;
        };
        ok = s.ready() && s.run([&] {
            laser_stage({150, 100}, facing, target);
            prepare();
            duel.shield_active[1].set(target_shield ? 1 : 0);
            frames(1);
            duel.laser_energy[0].set(16);
            frames(1);
            result_after = duel.ships[1].destroyed;
            frames(1);
        }) && s.shots.size() == 5;
    }
    const pixels &beam() const { return s.shots[3]; }
    const pixels &after() const { return s.shots[4]; }

    duel_stage s;
    bool ok = false;
    bool paused = false;
    int result_after = 0;
};

TEST(duel_laser, the_beam_runs_to_the_edge_or_to_a_pixel_of_its_six_pixel_step_test)
{
    struct row {
        const char *name;
        int facing;
        place wall;                 // one wall pixel, or none at (-1, -1)
        int across, first_piece, last_piece;
        int look_from, look_to;     // where pieces are looked for: the beam and the row or column beyond its end
    };
    // The up beam's pieces cover columns 155..159 and its test reaches 160; the left beam's rows 105..109, test 110.
    const row rows[] = {
        {"up to the edge", FACING_UP, {-1, -1}, 155, 1, 96, 0, 96},
        {"down to the edge", FACING_DOWN, {-1, -1}, 155, 118, 199, 118, 199},
        {"left to the edge", FACING_LEFT, {-1, -1}, 105, 1, 147, 0, 147},
        {"right to the edge", FACING_RIGHT, {-1, -1}, 105, 168, 319, 168, 319},
        {"up, sixth column", FACING_UP, {160, 60}, 155, 61, 96, 0, 96},
        {"up, seventh column", FACING_UP, {161, 60}, 155, 1, 96, 0, 96},
        {"left, sixth row", FACING_LEFT, {100, 110}, 105, 101, 147, 0, 147},
        {"left, seventh row", FACING_LEFT, {100, 111}, 105, 1, 147, 0, 147},
    };
    for (const row &r : rows) {
        laser_shot shot(r.facing, {20, 20}, [&] { putpixel(back_buffer, r.wall.x, r.wall.y, WALL_COLOUR); });
        ASSERT_TRUE(shot.ok) << r.name;
        std::vector<int> drawn = pieces_drawn(shot.beam(), r.facing, r.across);
        drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                                   [&](int a) { return a < r.look_from || a > r.look_to; }),
                    drawn.end());
        EXPECT_EQ(drawn, range(r.first_piece, r.last_piece)) << r.name;
    }
}

TEST(duel_laser, a_blocked_muzzle_draws_nothing_but_empties_the_energy_and_pauses)
{
    struct row {
        const char *name;
        int facing;
        place wall;          // one wall pixel
        bool blocked;
    };
    // The muzzle areas of the ship at (150, 100): up columns 155..160 rows 96..99,
    // down rows 115..118, left columns 147..150 rows 105..110, right columns 165..168.
    const row rows[] = {
        {"up, far corner", FACING_UP, {160, 96}, true},     {"up, beside it", FACING_UP, {161, 97}, false},
        {"down, far corner", FACING_DOWN, {160, 118}, true}, {"down, beside it", FACING_DOWN, {161, 118}, false},
        {"left, far corner", FACING_LEFT, {147, 110}, true}, {"left, above it", FACING_LEFT, {147, 104}, false},
        {"right, far corner", FACING_RIGHT, {168, 110}, true}, {"right, below it", FACING_RIGHT, {165, 111}, false},
    };
    for (const row &r : rows) {
        laser_shot shot(r.facing, {20, 20}, [&] { putpixel(back_buffer, r.wall.x, r.wall.y, WALL_COLOUR); });
        ASSERT_TRUE(shot.ok) << r.name;
        EXPECT_EQ(duel.laser_energy[0].get(), 0) << r.name;
        EXPECT_TRUE(shot.paused) << r.name;
        EXPECT_EQ(shot.s.count_events("play_sample 43"), 1) << r.name;
        // The beam's screen differs from the frame before only by the beam and its head.
        int changed = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                changed += shot.beam().at(x, y) != shot.s.shots[2].at(x, y);
        if (r.blocked)
            EXPECT_EQ(changed, 0) << r.name;
        else
            EXPECT_GT(changed, 40) << r.name;
    }
}

TEST(duel_laser, the_left_beam_erases_two_columns_beyond_the_ship)
{
    struct row {
        const char *name;
        int facing;
        place wall;
        bool erased;   // columns x + 15 and x + 16, rows y + 5 .. y + 9
    };
    const row rows[] = {
        {"left", FACING_LEFT, {-1, -1}, true},
        {"left, muzzle blocked", FACING_LEFT, {147, 105}, true},
        {"right, muzzle blocked", FACING_RIGHT, {168, 105}, false},
    };
    for (const row &r : rows) {
        laser_shot shot(r.facing, {20, 20}, [&] {
            rectfill(back_buffer, 165, 100, 167, 114, 9);   // columns x + 15 .. x + 17 beside the ship
            if (r.wall.x >= 0)
                putpixel(back_buffer, r.wall.x, r.wall.y, WALL_COLOUR);
        });
        ASSERT_TRUE(shot.ok) << r.name;
        const pixels &after = shot.after();
        for (int y = 100; y < 115; y++) {
            const bool in_range = y >= 105 && y <= 109;
            for (int x = 165; x <= 166; x++)
                EXPECT_EQ(after.at(x, y), in_range && r.erased ? 0 : 9) << r.name << " at " << x << "," << y;
            EXPECT_EQ(after.at(167, y), 9) << r.name;
        }
    }
}

TEST(duel_laser, the_target_window_is_tested_at_every_position)
{
    struct row {
        const char *name;
        int facing;
        place target;
        int wall_row;        // a wall across the up beam, or -1
        bool hit;
    };
    // Up beam in columns 155..159 from row 96; right beam in rows 105..109 from column 168.
    const row rows[] = {
        {"up, window's left edge", FACING_UP, {159, 30}, -1, true},
        {"up, one further right", FACING_UP, {160, 30}, -1, false},
        {"up, window's right edge", FACING_UP, {140, 30}, -1, true},
        {"up, one further left", FACING_UP, {139, 30}, -1, false},
        {"right, window's top edge", FACING_RIGHT, {250, 109}, -1, true},
        {"right, one lower", FACING_RIGHT, {250, 110}, -1, false},
        {"right, window's bottom edge", FACING_RIGHT, {250, 90}, -1, true},
        {"right, one higher", FACING_RIGHT, {250, 89}, -1, false},
        // The beam stops at the wall in row 40 and is tested there too.
        {"up, reached where it stopped", FACING_UP, {150, 25}, 40, true},
        {"up, one beyond where it stopped", FACING_UP, {150, 24}, 40, false},
    };
    for (const row &r : rows) {
        laser_shot shot(r.facing, r.target, [&] {
            if (r.wall_row >= 0)
                hline(back_buffer, 140, r.wall_row, 175, WALL_COLOUR);
        });
        ASSERT_TRUE(shot.ok) << r.name;
        EXPECT_EQ(shot.result_after, r.hit ? 1 : 0) << r.name;
        EXPECT_EQ(duel.ships[1].health, r.hit ? 0 : 50) << r.name;
    }
}

TEST(duel_laser, the_beam_goes_through_a_shield_and_the_ship)
{
    laser_shot shot(FACING_UP, {152, 40}, [] {}, true);
    ASSERT_TRUE(shot.ok);
    EXPECT_EQ(shot.result_after, 1);
    EXPECT_EQ(duel.ships[1].health, 0);
    // Drawn on through the ship to the top edge.
    std::vector<int> drawn = pieces_drawn(shot.beam(), FACING_UP, 155);
    EXPECT_EQ(drawn.front(), 1);
    EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), 45) != drawn.end());
    EXPECT_EQ(shot.s.count_events("play_sample 36"), 0);
}

TEST(duel_laser, both_players_fire_in_one_frame_the_first_first)
{
    // Both keys held through the first beam's pause, as a player's hand would.
    input_script script;
    script.idle(15).hold(0, 150, {KEY_RSHIFT, KEY_2}).idle(100);
    duel_stage s(script);
    ASSERT_TRUE(s.ready());
    fight_result result = FIGHT_ON;
    std::vector<std::string> order;
    s.platform.on_event = [&](const platform_event &e) {
        if (e.text.rfind("play_sample 43", 0) == 0 || e.text == "rest 100")
            order.push_back(e.text + (duel.ships[0].destroyed ? " first down" : "") +
                            (duel.ships[1].destroyed ? " second down" : ""));
    };
    ASSERT_TRUE(s.run([&] {
        laser_stage({100, 175}, FACING_RIGHT, {200, 175});
        duel.ships[1].facing = FACING_LEFT;
        frames(1);
        duel.laser_energy[0].set(16);
        duel.laser_energy[1].set(16);
        result = duel_fight_frame();
    }));
    EXPECT_EQ(result, FIGHT_BOTH_DESTROYED);
    const std::vector<std::string> expected = {
        "play_sample 43 255 127 1000 once", "rest 100 second down",
        "play_sample 43 255 127 1000 once second down", "rest 100 first down second down",
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(duel.laser_energy[0].get(), 0);
    EXPECT_EQ(duel.laser_energy[1].get(), 0);
}

TEST(duel_shield, on_only_with_the_key_and_full_energy_and_not_off_early)
{
    struct row {
        const char *name;
        int player;
        int key;
        int16_t energy;
        int16_t active_after;
    };
    const row rows[] = {
        {"first, Delete at 16", 0, KEY_DEL, 16, 1},  {"first, Delete at 15", 0, KEY_DEL, 15, 0},
        {"first, key 1 is not his", 0, KEY_1, 16, 0}, {"second, 1 at 16", 1, KEY_1, 16, 1},
        {"second, Delete is not his", 1, KEY_DEL, 16, 0},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(0, 1, {r.key}));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            laser_stage({100, 175}, FACING_UP, {200, 100});
            duel.shield_energy[r.player].set(r.energy);
            frames(1);
        }));
        EXPECT_EQ(duel.shield_active[r.player].get(), r.active_after) << r.name;
        EXPECT_EQ(duel.shield_energy[r.player].get(), r.energy) << r.name;
        EXPECT_TRUE(s.sounds().size() <= 1u) << r.name;   // the duel music only: no sound of its own
    }
    // Once on, the key let go does not switch it off; only the drain does.
    duel_stage s(fight_frames({0, 0, 0}, {{KEY_DEL}}));
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.run([&] {
        laser_stage({100, 175}, FACING_UP, {200, 100});
        duel.shield_energy[0].set(16);
        frames(3);
    }));
    EXPECT_EQ(duel.shield_active[0].get(), 1);
}

} // namespace
