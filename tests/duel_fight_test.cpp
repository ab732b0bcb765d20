// One duel fight, frame by frame, headless: movement against walls read back
// from the screen, shots and hits, wrap-around, the panels, the shared engine
// sample and the quit combination.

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

#include <string>
#include <vector>

namespace {

// A fight on `arena` with both players' statistics from `preset`, the ships
// put where the case wants them before the first frame.
void start_at(int16_t arena, int preset, place first, place second)
{
    apply_duel_preset(preset);
    start_duel_fight(arena);
    place_ships(first, second);
}

// Frames until the fight ends or `limit` frames have run.
fight_result frames(int limit, int *played = nullptr)
{
    fight_result result = FIGHT_ON;
    int n = 0;
    while (result == FIGHT_ON && n < limit) {
        result = duel_fight_frame();
        n++;
    }
    if (played)
        *played = n;
    return result;
}

// A solid block of wall colour in the back buffer: on the screen from the next frame on.
void wall(int x, int y, int w, int h)
{
    rectfill(back_buffer, x, y, x + w - 1, y + h - 1, WALL_COLOUR);
}

TEST(duel_fight, set_up_places_ships_zeroes_energy_draws_the_arena_and_starts_the_music)
{
    for (int16_t arena = 1; arena <= 3; arena++) {
        duel_stage s(fight_frames(0, 1));
        ASSERT_TRUE(s.ready());
        duel_player[0] = {0, 14, 70, 1, 1};
        duel_player[1] = {0, 12, 33, 1, 0};
        duel.shield_energy[0].set(9);
        duel.laser_energy[1].set(12);
        duel.shield_active[1].set(1);
        duel.ships[0].destroyed = 1;
        duel.ships[1].shot_direction = 2;
        ASSERT_TRUE(s.run([&] { start_duel_fight(arena); }));
        EXPECT_EQ(duel.ships[0].x, 20);
        EXPECT_EQ(duel.ships[0].y, 20);
        EXPECT_EQ(duel.ships[1].x, 290);
        EXPECT_EQ(duel.ships[1].y, 170);
        for (int p = 0; p < 2; p++) {
            EXPECT_EQ(duel.ships[p].facing, FACING_UP);
            EXPECT_EQ(duel.ships[p].shot_direction, 0);
            EXPECT_EQ(duel.ships[p].destroyed, 0);
            EXPECT_EQ(duel.shield_energy[p].get(), 0);
            EXPECT_EQ(duel.laser_energy[p].get(), 0);
            EXPECT_EQ(duel.shield_active[p].get(), 0);
        }
        EXPECT_EQ(duel.ships[0].health, 70);
        EXPECT_EQ(duel.ships[1].health, 33);
        ASSERT_EQ(s.shots.size(), 1u);
        EXPECT_EQ(differing_pixels(duel_picture(BMP_ARENA_1 + arena - 1), s.shots[0]), 0) << "arena " << arena;
        // The tick first, the arena shown, then the duel music.
        std::vector<std::string> events;
        for (const platform_event &e : s.platform.events())
            events.push_back(e.text);
        std::vector<std::string> expected = {"install_int 1000", "play_midi 50 loop"};
        std::vector<std::string> tail(events.end() - 2, events.end());
        EXPECT_EQ(tail, expected);
    }
}

TEST(duel_fight, hits_by_firepower_against_health)
{
    struct row {
        const char *name;
        int preset;
        bool second_fires;
        int hits_to_destroy;
        fight_result result;
    };
    const row rows[] = {
        {"Sudden Death, one hit", 1, false, 1, FIGHT_SECOND_DESTROYED},
        {"Normal, five hits", 2, false, 5, FIGHT_SECOND_DESTROYED},
        {"Sudden Death, both shots in one frame", 1, true, 1, FIGHT_BOTH_DESTROYED},
        {"Normal, both, five each", 2, true, 5, FIGHT_BOTH_DESTROYED},
    };
    for (const row &r : rows) {
        // Face each other on an open row of arena 1 and hold fire.
        std::vector<unsigned> controls = {PAD_RIGHT | (r.second_fires ? BTN_A : 0u)};
        for (int i = 0; i < 1000; i++)
            controls.push_back(BTN_L | (r.second_fires ? BTN_R : 0u));
        duel_stage s(fight_frames(controls));
        ASSERT_TRUE(s.ready());
        fight_result result = FIGHT_ON;
        ASSERT_TRUE(s.run([&] {
            start_at(1, r.preset, {100, 175}, {201, 175});
            result = frames(1000);
        })) << r.name;
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(s.count_events("play_sample 36 255 127 1000 once"),
                  r.hits_to_destroy * (r.second_fires ? 2 : 1)) << r.name;
        const int firepower = r.preset == 1 ? 20 : 10, defence = r.preset == 1 ? 20 : 50;
        EXPECT_EQ(duel.ships[1].health, defence - r.hits_to_destroy * firepower) << r.name;
        EXPECT_EQ(duel.ships[0].health, r.second_fires ? duel.ships[1].health : defence) << r.name;
        EXPECT_EQ(duel.ships[1].destroyed, 1) << r.name;
        EXPECT_EQ(duel.ships[0].destroyed, r.second_fires ? 1 : 0) << r.name;
        EXPECT_EQ(s.count_events("play_sample 72 220 127 1000 once"), r.hits_to_destroy * (r.second_fires ? 2 : 1))
            << r.name;
    }
}

TEST(duel_fight, the_hit_window_around_the_ship)
{
    struct row {
        int dx, dy;   // where the shot lands after its advance, relative to the target ship
        bool hit;
    };
    const row rows[] = {
        {-3, -3, true}, {16, 14, true}, {-4, 0, false}, {17, 0, false}, {0, -4, false}, {0, 15, false},
        {-3, 14, true}, {16, -3, true},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(0, 1));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(1, 2, {20, 175}, {150, 100});
            rectfill(back_buffer, 130, 80, 190, 130, 0);
            duel.ships[0].shot_direction = FACING_UP;
            duel.ships[0].shot_x = 150 + r.dx;
            duel.ships[0].shot_y = 100 + r.dy + 3;
            frames(1);
        }));
        EXPECT_EQ(duel.ships[1].health, r.hit ? 40 : 50) << r.dx << "," << r.dy;
        EXPECT_EQ(duel.ships[0].shot_direction, r.hit ? 0 : FACING_UP) << r.dx << "," << r.dy;
    }
}

TEST(duel_fight, a_shield_takes_the_shot_without_sound_or_damage)
{
    duel_stage s(fight_frames(BTN_L, 200));
    ASSERT_TRUE(s.ready());
    ASSERT_FALSE(s.run([&] {
        start_at(1, 2, {100, 175}, {201, 175});
        duel.ships[0].facing = FACING_RIGHT;
        duel.shield_active[1].set(1);
        frames(1000);
    }));
    EXPECT_EQ(duel.ships[1].health, 50);
    EXPECT_EQ(s.count_events("play_sample 36"), 0);
    // Each shot ended on the shield: more than one was fired in 200 frames.
    EXPECT_GT(s.count_events("play_sample 72"), 3);
}

// Where the first ship's shot is seen on the presented screens.
int frames_showing_first_shot(const duel_stage &s)
{
    int n = 0;
    BITMAP *shot = duel_picture(SPR_PLAYER_SHOT);
    for (const pixels &p : s.shots)
        for (int y = 0; y < 197; y++)
            for (int x = 0; x < 317; x++)
                if (differing_pixels(shot, p, x, y) == 0) {
                    n++;
                    x = 317;
                    y = 197;
                }
    return n;
}

TEST(duel_fight, the_shot_is_tested_only_where_it_lands_after_each_advance)
{
    struct row {
        const char *name;
        place wall_at;        // a 3x3 block of wall colour
        bool stopped_at_once;
    };
    // The first ship at (100, 100) facing up fires from (106, 97); its first advance lands on (106, 94).
    const row rows[] = {
        {"wall where the first advance lands", {106, 94}, true},
        {"wall touching that place by one pixel", {108, 92}, true},
        {"wall only at the start place", {106, 97}, false},
        {"wall beside the path", {110, 94}, false},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames({0, BTN_L, 0, 0}));
        ASSERT_TRUE(s.ready());
        ASSERT_FALSE(s.run([&] {
            start_at(1, 2, {100, 100}, {250, 20});
            frames(1);
            wall(r.wall_at.x, r.wall_at.y, 3, 3);
            frames(1);   // fired and advanced in this frame
            EXPECT_EQ(duel.ships[0].shot_direction, r.stopped_at_once ? 0 : FACING_UP) << r.name;
            if (!r.stopped_at_once) {
                EXPECT_EQ(duel.ships[0].shot_y, 94) << r.name;
            }
            frames(5);
        })) << r.name;
        EXPECT_EQ(s.count_events("play_sample 72"), 1) << r.name;
        if (r.stopped_at_once)
            EXPECT_EQ(frames_showing_first_shot(s), 0) << r.name;
        else
            EXPECT_GT(frames_showing_first_shot(s), 0) << r.name;
    }
}

TEST(duel_fight, shot_start_places_and_bounds)
{
    struct row {
        unsigned turn;     // the control held in the first frame
        place start;       // relative to the ship after that frame's move
        int dx, dy;
    };
    const row rows[] = {
        {PAD_UP, {6, -3}, 0, -3}, {PAD_DOWN, {6, 15}, 0, 3}, {PAD_LEFT, {-3, 6}, -3, 0}, {PAD_RIGHT, {15, 6}, 3, 0},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames({r.turn, BTN_L}));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(1, 2, {150, 170}, {250, 20});
            frames(2);
        }));
        const duel_ship &ship = duel.ships[0];
        EXPECT_EQ(ship.shot_x, ship.x + r.start.x + r.dx) << r.turn;
        EXPECT_EQ(ship.shot_y, ship.y + r.start.y + r.dy) << r.turn;
        EXPECT_EQ(ship.shot_direction, ship.facing) << r.turn;
    }
    // Shots do not wrap: one leaving at the bottom ends past y 200.
    duel_stage s(fight_frames({PAD_DOWN, BTN_L, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.run([&] {
        start_at(1, 2, {150, 169}, {250, 20});
        frames(2);
        int last_y = duel.ships[0].shot_y;
        while (duel.ships[0].shot_direction) {
            last_y = duel.ships[0].shot_y;
            frames(1);
        }
        EXPECT_EQ(last_y, 200);
        EXPECT_EQ(duel.ships[0].shot_y, 203);
    }));
}

TEST(duel_fight, ships_closing_in_stop_with_one_empty_row_or_column_between)
{
    struct row {
        const char *name;
        place first, second;
        unsigned controls;   // the first closes in with the pad, the second with its face buttons
    };
    const row rows[] = {
        {"horizontal", {100, 175}, {160, 178}, PAD_RIGHT | BTN_A},
        {"vertical", {22, 0}, {30, 80}, PAD_DOWN | BTN_Y},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(r.controls, 80));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(1, 2, r.first, r.second);
            frames(80);
        }));
        const duel_ship &a = duel.ships[0], &b = duel.ships[1];
        if (r.controls & PAD_RIGHT) {
            EXPECT_EQ(b.x - a.x, 16) << r.name;
            EXPECT_EQ(a.facing, FACING_RIGHT);
            EXPECT_EQ(b.facing, FACING_LEFT);
        } else {
            EXPECT_EQ(b.y - a.y, 16) << r.name;
            EXPECT_EQ(a.facing, FACING_DOWN);
            EXPECT_EQ(b.facing, FACING_UP);
        }
    }
}

TEST(duel_fight, overlapping_ships_are_not_held_apart)
{
    duel_stage s(fight_frames(PAD_LEFT | BTN_B, 10));
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.run([&] {
        start_at(1, 2, {150, 175}, {150, 175});
        frames(10);
    }));
    EXPECT_EQ(duel.ships[0].x, 140);
    EXPECT_EQ(duel.ships[1].x, 160);
}

TEST(duel_fight, walls_push_the_ship_back_pixel_by_pixel)
{
    struct row {
        const char *name;
        unsigned control;
        place wall_at;
        int w, h;
        place expected;   // where the ship at (150, 100) ends after one frame
    };
    const row rows[] = {
        // A wall two rows up: the step brings the row beyond the edge onto it, one push back.
        {"up, one empty row", PAD_UP, {150, 90}, 16, 9, {150, 100}},
        // A thick wall right above: pushed onto the next row, which is wall too, so once more.
        {"up, wall touching", PAD_UP, {150, 90}, 16, 10, {150, 101}},
        {"down, wall touching", PAD_DOWN, {150, 115}, 16, 10, {150, 99}},
        {"left, wall touching", PAD_LEFT, {140, 100}, 10, 16, {151, 100}},
        {"right, wall touching", PAD_RIGHT, {165, 100}, 10, 16, {149, 100}},
        // A single wall pixel under the last of the 16 tested.
        {"up, one pixel at the far corner", PAD_UP, {165, 98}, 1, 1, {150, 100}},
        {"up, one pixel beyond the 16", PAD_UP, {166, 98}, 1, 1, {150, 99}},
        {"left, a one-pixel post", PAD_LEFT, {148, 115}, 1, 1, {150, 100}},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames({0, r.control}));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(1, 2, {150, 100}, {250, 20});
            // Open space in arena 1 around (150, 100) is cleared first.
            rectfill(back_buffer, 130, 80, 190, 130, 0);
            wall(r.wall_at.x, r.wall_at.y, r.w, r.h);
            frames(2);
        })) << r.name;
        EXPECT_EQ(duel.ships[0].x, r.expected.x) << r.name;
        EXPECT_EQ(duel.ships[0].y, r.expected.y) << r.name;
    }
}

TEST(duel_fight, wrap_around_makes_no_wall_test)
{
    struct row {
        place from;
        unsigned control;
        place to;
    };
    // Arena 2 has walls down both side edges and across the top and bottom.
    const row rows[] = {
        {{-5, 20}, PAD_LEFT, {315, 20}},
        {{315, 20}, PAD_RIGHT, {-5, 20}},
        {{30, -5}, PAD_UP, {30, 195}},
        {{30, 195}, PAD_DOWN, {30, -5}},
        // One step before each bound: the ship reaches it and stays.
        {{-4, 20}, PAD_LEFT, {-5, 20}},
        {{314, 20}, PAD_RIGHT, {315, 20}},
        {{30, -4}, PAD_UP, {30, -5}},
        {{30, 194}, PAD_DOWN, {30, 195}},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(r.control, 1));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(2, 2, r.from, {150, 100});
            frames(1);
        }));
        EXPECT_EQ(duel.ships[0].x, r.to.x);
        EXPECT_EQ(duel.ships[0].y, r.to.y);
    }
}

TEST(duel_fight, both_engines_share_one_sample)
{
    // Both move; the first stops (silencing both); the second goes on without
    // its sound until it stops and moves again.
    std::vector<unsigned> controls;
    for (int i = 0; i < 3; i++)
        controls.push_back(PAD_RIGHT | BTN_B);
    for (int i = 0; i < 3; i++)
        controls.push_back(BTN_B);
    for (int i = 0; i < 2; i++)
        controls.push_back(0);
    for (int i = 0; i < 2; i++)
        controls.push_back(BTN_B);
    duel_stage s(fight_frames(controls));
    ASSERT_TRUE(s.ready());
    ASSERT_FALSE(s.run([&] {
        start_at(1, 2, {100, 175}, {200, 100});
        frames(100);
    }));
    std::vector<std::string> engine;
    for (const std::string &e : s.sounds())
        if (e.find(" 1 ") != std::string::npos || e == "stop_sample 1")
            engine.push_back(e);
    const std::vector<std::string> expected = {
        "play_sample 1 255 127 1000 loop",   // first ship, frame 2
        "play_sample 1 255 127 1000 loop",   // second ship, frame 2
        "stop_sample 1",                     // first ship stopped, frame 5
        "stop_sample 1",                     // second ship stopped, frame 8
        "play_sample 1 255 127 1000 loop",   // second ship again, frame 10
    };
    EXPECT_EQ(engine, expected);
}

TEST(duel_fight, quit_combination_leaves_before_any_movement)
{
    duel_stage s(fight_frames({PAD_LEFT | BTN_R, PAD_LEFT | BTN_B | BTN_X | BTN_Y | BTN_A | BTN_L}));
    ASSERT_TRUE(s.ready());
    fight_result result = FIGHT_ON;
    ASSERT_TRUE(s.run([&] {
        start_at(1, 2, {100, 175}, {200, 100});
        result = frames(10);
    }));
    EXPECT_EQ(result, FIGHT_QUIT);
    EXPECT_EQ(duel.ships[0].x, 99);   // the first frame's move only
    EXPECT_EQ(duel.ships[1].x, 200);
    EXPECT_EQ(duel.ships[1].y, 100);
    EXPECT_EQ(duel.ships[0].shot_direction, 0);
    EXPECT_EQ(s.count_events("play_sample 72"), 1);   // the second player's shot of the first frame
}

TEST(duel_fight, diagonals_for_both_players)
{
    struct row {
        unsigned controls;
        int player;
        int dx, dy, facing;
    };
    const row rows[] = {
        {PAD_UP | PAD_RIGHT, 0, 1, -1, FACING_RIGHT},  {PAD_DOWN | PAD_LEFT, 0, -1, 1, FACING_LEFT},
        {BTN_Y | BTN_B, 1, 1, -1, FACING_RIGHT},      {BTN_X | BTN_A, 1, -1, 1, FACING_LEFT},
        {PAD_UP | PAD_DOWN, 0, 0, 0, FACING_DOWN},     {BTN_A | BTN_B, 1, 0, 0, FACING_RIGHT},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(r.controls, 5));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_at(1, 2, {40, 170}, {240, 170});
            frames(5);
        }));
        const duel_ship &ship = duel.ships[r.player];
        const place start = r.player == 0 ? place{40, 170} : place{240, 170};
        EXPECT_EQ(ship.x, start.x + 5 * r.dx) << r.controls;
        EXPECT_EQ(ship.y, start.y + 5 * r.dy) << r.controls;
        EXPECT_EQ(ship.facing, r.facing) << r.controls;
        EXPECT_EQ(ship.moving, 1);
        const duel_ship &other = duel.ships[1 - r.player];
        EXPECT_EQ(other.x, r.player == 0 ? 240 : 40);
    }
}

TEST(duel_fight, colour_7_anywhere_on_the_screen_is_solid)
{
    // A single test pixel drawn on the screen itself after the second frame was shown.
    duel_stage s(fight_frames(PAD_RIGHT, 2));
    ASSERT_TRUE(s.ready());
    s.on_frame = [&](BITMAP *scr) {
        if (s.shots.size() == 3)
            putpixel(scr, 116 + 1, 180 + 20, WALL_COLOUR);
    };
    ASSERT_TRUE(s.run([&] {
        start_at(1, 2, {100, 175}, {250, 20});
        frames(1);
        EXPECT_EQ(duel.ships[0].x, 101);
        frames(1);
        EXPECT_EQ(duel.ships[0].x, 101);   // moved to 102, pushed back by the pixel
    }));
}

TEST(duel_fight, status_panels)
{
    struct row {
        int player;
        int16_t firepower, defence;
        int shield, laser;
        int firepower_w, health_w, shield_w, laser_w;
        bool shield_full, laser_full;
    };
    const row rows[] = {
        {0, 20, 20, 0, 0, 10, 4, 0, 0, false, false},
        {1, 11, 54, 15, 16, 5, 10, 15, 16, false, true},
        // A defence above 160 asks for more than the bar picture: clipped to its 32 columns.
        {0, 64, 300, 16, 3, 32, 32, 16, 3, true, false},
        {1, 1, 4, 0, 0, 0, 0, 0, 0, false, false},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(0, 1));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            // The ships out of the way: the first one starts on its panel.
            start_at(1, 2, {100, 175}, {200, 175});
            duel_player[r.player].firepower = r.firepower;
            duel_player[r.player].defence = r.defence;
            duel.ships[r.player].health = r.defence;
            duel.shield_energy[r.player].set(static_cast<int16_t>(r.shield));
            duel.laser_energy[r.player].set(static_cast<int16_t>(r.laser));
            // Junk in the panel that the blank must clear, and beyond it that stays.
            const int px = r.player == 0 ? 20 : 275, py = r.player == 0 ? 15 : 165;
            rectfill(back_buffer, px, py, px + 40, py + 29, 9);
            frames(1);
        }));
        const int px = r.player == 0 ? 20 : 275, py = r.player == 0 ? 15 : 165;
        BITMAP *expected = create_bitmap(41, 30);
        clear_bitmap(expected);
        rectfill(expected, 32, 0, 40, 29, 9);
        auto bar = [&](int sprite, int y, int w) {
            if (w > 0)
                blit(duel_picture(sprite), expected, 0, 0, 0, y, w, 3);
        };
        bar(SPR_BAR_FIREPOWER, 0, r.firepower_w);
        bar(SPR_BAR_HEALTH, 5, r.health_w);
        bar(r.shield_full ? SPR_BAR_CHARGED : SPR_BAR_CHARGING, 10, r.shield_w);
        bar(r.laser_full ? SPR_BAR_CHARGED : SPR_BAR_CHARGING, 15, r.laser_w);
        const pixels &shown = s.shots.back();
        // Clip to the screen for the second player's panel (it ends at x 315).
        int differing = 0;
        for (int j = 0; j < 30; j++)
            for (int i = 0; i < 41 && px + i < 320; i++)
                differing += getpixel(expected, i, j) != shown.at(px + i, py + j);
        destroy_bitmap(expected);
        EXPECT_EQ(differing, 0) << "player " << r.player << " defence " << r.defence;
    }
}

TEST(duel_fight, sprites_by_engine_shield_and_facing)
{
    struct row {
        int player;
        unsigned control;   // held for one frame, then nothing or the same again
        bool keep_moving;
        int shield;
        int sprite;
    };
    const row rows[] = {
        {0, PAD_LEFT, true, 0, SPR_SHIP1_MOVE_LEFT},
        {0, PAD_DOWN, false, 0, SPR_SHIP1_IDLE_DOWN},
        {0, PAD_RIGHT, true, 1, SPR_SHIP1_SHIELD_MOVE_RIGHT},
        {0, PAD_UP, false, 1, SPR_SHIP1_SHIELD_IDLE_UP},
        {1, BTN_A, false, 0, SPR_SHIP2_IDLE_LEFT},
        {1, BTN_X, true, 0, SPR_SHIP2_MOVE_DOWN},
        {1, BTN_B, false, 1, SPR_SHIP2_SHIELD_IDLE_RIGHT},
        {1, BTN_Y, true, 1, SPR_SHIP2_SHIELD_MOVE_UP},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames({r.control, r.keep_moving ? r.control : 0u}));
        ASSERT_TRUE(s.ready());
        ASSERT_FALSE(s.run([&] {
            start_at(1, 2, {100, 175}, {200, 100});
            duel.shield_active[r.player].set(static_cast<int16_t>(r.shield));
            frames(2);
            duel_fight_frame();   // draws and presents, then the script has run out
        }));
        const duel_ship &ship = duel.ships[r.player];
        BITMAP *expected = create_bitmap(15, 15);
        clear_bitmap(expected);
        masked_blit(duel_picture(r.sprite), expected, 0, 0, 0, 0, 15, 15);
        EXPECT_EQ(differing_pixels(expected, s.shots.back(), ship.x, ship.y), 0) << r.sprite;
        destroy_bitmap(expected);
    }
}

} // namespace
