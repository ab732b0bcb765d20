// The campaign's rules as tables, one row per value: points and damage by
// kind and difficulty, where each kind enters, how sweepers and trackers move,
// turn and fire, one shot in flight, the schedule each mission loads, the
// mission start, the status line and every entry of the three schedules.

#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"
#include "mission_fixture.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

int32_t *const TABLES[4] = {seeker_spawns, sweeper_spawns, tracker_spawns, faller_spawns};

// A begun campaign in mission 1 with nothing scheduled, the ship at rest.
struct rules : mission_fixture {
    void only(const enemy &e)
    {
        s.enemy_count = 1;
        s.enemies[0] = e;
    }
    // A fresh field: no enemy, no shot, no explosion, a whole ship at 300.
    void fresh(int difficulty)
    {
        profile.difficulty = static_cast<int16_t>(difficulty);
        profile.score = 0;
        s.enemy_count = 0;
        s.health = 50;
        s.ship_x = 300;
        s.ship_destroyed = false;
        s.shot_active = false;
        s.explosion_frame = 0;
        clear_spawn_tables();
    }
};

const char *const KIND_NAMES[] = {"", "seeker", "sweeper", "tracker", "faller"};

} // namespace

TEST_F(rules, points_and_damage_by_kind_and_difficulty)
{
    enum event { SHOT_DOWN, TOUCHES, ITS_SHOT_HITS };
    struct row {
        int difficulty;
        int32_t kind;
        event what;
        int32_t points, damage;
    };
    const row rows[] = {
        // Shot down: 25 / 50 / 100 for the three gunners and the seeker, 100 / 200 / 400 for a faller.
        {1, ENEMY_SEEKER, SHOT_DOWN, 25, 0},    {2, ENEMY_SEEKER, SHOT_DOWN, 50, 0},
        {3, ENEMY_SEEKER, SHOT_DOWN, 100, 0},   {1, ENEMY_SWEEPER, SHOT_DOWN, 25, 0},
        {2, ENEMY_SWEEPER, SHOT_DOWN, 50, 0},   {3, ENEMY_SWEEPER, SHOT_DOWN, 100, 0},
        {1, ENEMY_TRACKER, SHOT_DOWN, 25, 0},   {2, ENEMY_TRACKER, SHOT_DOWN, 50, 0},
        {3, ENEMY_TRACKER, SHOT_DOWN, 100, 0},  {1, ENEMY_FALLER, SHOT_DOWN, 100, 0},
        {2, ENEMY_FALLER, SHOT_DOWN, 200, 0},   {3, ENEMY_FALLER, SHOT_DOWN, 400, 0},
        // Touching: a seeker 10 / 20 / 40, a faller 15 / 30 / 60, a sweeper or tracker nothing.
        {1, ENEMY_SEEKER, TOUCHES, 0, 10},      {2, ENEMY_SEEKER, TOUCHES, 0, 20},
        {3, ENEMY_SEEKER, TOUCHES, 0, 40},      {1, ENEMY_FALLER, TOUCHES, 0, 15},
        {2, ENEMY_FALLER, TOUCHES, 0, 30},      {3, ENEMY_FALLER, TOUCHES, 0, 60},
        {1, ENEMY_SWEEPER, TOUCHES, 0, 0},      {3, ENEMY_SWEEPER, TOUCHES, 0, 0},
        {1, ENEMY_TRACKER, TOUCHES, 0, 0},      {3, ENEMY_TRACKER, TOUCHES, 0, 0},
        // An enemy shot: 5 / 10 / 20, from a sweeper and from a tracker.
        {1, ENEMY_SWEEPER, ITS_SHOT_HITS, 0, 5}, {2, ENEMY_SWEEPER, ITS_SHOT_HITS, 0, 10},
        {3, ENEMY_SWEEPER, ITS_SHOT_HITS, 0, 20}, {1, ENEMY_TRACKER, ITS_SHOT_HITS, 0, 5},
        {2, ENEMY_TRACKER, ITS_SHOT_HITS, 0, 10}, {3, ENEMY_TRACKER, ITS_SHOT_HITS, 0, 20},
        // A difficulty outside 1 to 3 (a damaged slot file): nothing either way.
        {0, ENEMY_SEEKER, SHOT_DOWN, 0, 0},     {4, ENEMY_FALLER, SHOT_DOWN, 0, 0},
        {0, ENEMY_FALLER, TOUCHES, 0, 0},       {4, ENEMY_SEEKER, TOUCHES, 0, 0},
        {0, ENEMY_TRACKER, ITS_SHOT_HITS, 0, 0},
    };
    for (const row &r : rows) {
        const char *what[] = {"shot down", "touches", "its shot hits"};
        SCOPED_TRACE(std::string(KIND_NAMES[r.kind]) + " " + what[r.what] + " at difficulty " +
                     std::to_string(r.difficulty));
        fresh(r.difficulty);
        switch (r.what) {
        case SHOT_DOWN:
            only(enemy_at(r.kind, 100, 50));
            s.shot_active = true;
            s.shot_x = 105;
            s.shot_y = 63;
            break;
        case TOUCHES:
            // After its move it lies within the ship's touch window.
            only(enemy_at(r.kind, 300, r.kind == ENEMY_FALLER ? 163 : 170));
            break;
        case ITS_SHOT_HITS:
            only(enemy_at(r.kind, 0, 40));
            s.enemies[0].shot_x = s.ship_x + 5;
            s.enemies[0].shot_y = s.ship_y + 2;
            break;
        }
        frames(1);
        EXPECT_EQ(profile.score, r.points);
        EXPECT_EQ(s.health, 50 - r.damage);
        if (r.what == SHOT_DOWN) {
            EXPECT_EQ(s.enemy_count, 0);
        }
    }
    // A seeker that reaches the ship's row right on the ship rams it there.
    fresh(2);
    only(enemy_at(ENEMY_SEEKER, 300, 179));
    frames(1);
    EXPECT_EQ(s.health, 30);
    EXPECT_TRUE(s.shot_active);
}

TEST_F(rules, each_kind_enters_at_its_place)
{
    struct row {
        int32_t kind;
        int table;
        // After the frame it entered in (it has made its first move): seekers
        // one pixel right (the ship stands right of every entry) and down,
        // fallers two down, sweepers and trackers not yet.
        int x_low, x_high, x_step, x_moved;
        int y_low, y_high, y_moved;
        int shot_dx, shot_dy;  // the first shot against the entry place (sweepers, trackers), after one fall
    };
    const row rows[] = {
        {ENEMY_SEEKER, 0, 0, 303, 3, 1, -20, -20, 1, 0, 0},
        {ENEMY_SWEEPER, 1, -15, -15, 1, 0, 0, 99, 0, 7, 17},
        {ENEMY_TRACKER, 2, 315, 315, 1, 0, 0, 99, 0, 7, 17},
        {ENEMY_FALLER, 3, 0, 303, 3, 0, -15, -15, 2, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(KIND_NAMES[r.kind]);
        int lowest_y = 1000, highest_y = -1000;
        for (int n = 0; n < 40; n++) {
            fresh(1);
            s.ship_x = 305;
            s.half_step = true;  // this frame draws the background: nobody moves sideways on it
            TABLES[r.table][1] = s.tick;
            frames(1);
            ASSERT_EQ(s.enemy_count, 1);
            const enemy &e = s.enemies[0];
            ASSERT_EQ(e.kind, r.kind);
            const int x = e.x - r.x_moved, y = e.y - r.y_moved;
            ASSERT_GE(x, r.x_low);
            ASSERT_LE(x, r.x_high);
            ASSERT_EQ((x - r.x_low) % r.x_step, 0) << x;
            ASSERT_GE(y, r.y_low);
            ASSERT_LE(y, r.y_high);
            lowest_y = std::min(lowest_y, y);
            highest_y = std::max(highest_y, y);
            if (r.kind == ENEMY_SWEEPER || r.kind == ENEMY_TRACKER) {
                EXPECT_EQ(e.shot_x, x + r.shot_dx);
                EXPECT_EQ(e.shot_y, y + r.shot_dy);
            }
            if (r.kind == ENEMY_SWEEPER) {
                EXPECT_FALSE(e.moving_left);
            }
        }
        // The random heights spread over the band, not one row.
        if (r.y_low != r.y_high) {
            EXPECT_LT(lowest_y, 30);
            EXPECT_GT(highest_y, 70);
        }
    }
}

TEST_F(rules, sweepers_and_trackers_move_on_every_second_frame_and_turn_at_0_and_305)
{
    struct row {
        const char *name;
        enemy start;
        int32_t ship_x;
        int frames;
        int32_t x;
        bool moving_left;
    };
    enemy left_of_edge = enemy_at(ENEMY_SWEEPER, 2, 30);
    left_of_edge.moving_left = true;
    const row rows[] = {
        {"a sweeper goes right a pixel every second frame", enemy_at(ENEMY_SWEEPER, 100, 30), 300, 20, 110, false},
        {"a sweeper reaches 304 and goes on", enemy_at(ENEMY_SWEEPER, 303, 30), 300, 1, 304, false},
        {"a sweeper turns at 305", enemy_at(ENEMY_SWEEPER, 303, 30), 300, 3, 305, true},
        {"and comes back", enemy_at(ENEMY_SWEEPER, 303, 30), 300, 5, 304, true},
        {"a sweeper at 1 goes on left", left_of_edge, 300, 1, 1, true},
        {"a sweeper turns at 0", left_of_edge, 300, 3, 0, false},
        {"and comes back right", left_of_edge, 300, 5, 1, false},
        {"a tracker goes left towards the ship", enemy_at(ENEMY_TRACKER, 315, 30), 100, 20, 305, false},
        {"a tracker goes right towards the ship", enemy_at(ENEMY_TRACKER, 90, 30), 100, 8, 94, false},
        {"a tracker stops over the ship", enemy_at(ENEMY_TRACKER, 96, 30), 100, 20, 100, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        fresh(1);
        s.ship_x = r.ship_x;
        s.half_step = false;  // the first frame has no background step: they move in it
        only(r.start);
        int32_t before = r.start.x;
        for (int f = 1; f <= r.frames; f++) {
            frames(1);
            // A move only in the frames without a background step, and one pixel.
            const int32_t moved = std::abs(s.enemies[0].x - before);
            ASSERT_LE(moved, 1) << "frame " << f;
            if (f % 2 == 0) {
                ASSERT_EQ(moved, 0) << "frame " << f;
            }
            before = s.enemies[0].x;
        }
        EXPECT_EQ(s.enemies[0].x, r.x);
        if (r.start.kind == ENEMY_SWEEPER) {
            EXPECT_EQ(s.enemies[0].moving_left, r.moving_left);
        }
    }
}

TEST_F(rules, shots_fall_two_and_climb_three_a_frame_and_are_fired_anew_below_row_199)
{
    struct row {
        const char *name;
        int32_t kind;
        int32_t shot_y;       // before the frame
        int32_t shot_y_after;
        int32_t shot_x_after; // relative to the enemy's x before the frame
        int fired;            // SND_SHOT plays
    };
    const row rows[] = {
        {"a sweeper's shot falls 2", ENEMY_SWEEPER, 100, 102, 7, 0},
        {"a tracker's shot falls 2", ENEMY_TRACKER, 100, 102, 7, 0},
        {"at 199 the shot is still there", ENEMY_SWEEPER, 197, 199, 7, 0},
        {"past 199 a sweeper fires anew under its middle", ENEMY_SWEEPER, 198, 40 + 15, 7, 1},
        {"past 199 a tracker fires anew under its middle", ENEMY_TRACKER, 198, 40 + 15, 7, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        fresh(1);
        s.ship_x = 0;
        enemy e = enemy_at(r.kind, 150, 40);
        e.shot_x = 37;  // away from the enemy: where it is fired anew shows
        e.shot_y = r.shot_y;
        only(e);
        size_t from = rig.platform.events().size();
        frames(1);
        EXPECT_EQ(s.enemies[0].shot_y, r.shot_y_after);
        EXPECT_EQ(s.enemies[0].shot_x, r.fired ? 150 + r.shot_x_after : 37);
        EXPECT_EQ(sounds(SND_SHOT, from), r.fired);
    }
    // The ship's shot: fired from x + 6 at the ship's row, climbing 3 a frame
    // (it has climbed once when first drawn).
    fresh(1);
    controls = BTN_B;
    frames(1);
    controls = 0;
    ASSERT_TRUE(s.shot_active);
    EXPECT_EQ(s.shot_x, 306);
    EXPECT_EQ(s.shot_y, 177);
    frames(1);
    EXPECT_EQ(s.shot_y, 174);
    EXPECT_EQ(s.shot_x, 306);
}

TEST_F(rules, one_shot_in_flight_while_b_is_held)
{
    fresh(1);
    controls = BTN_B;
    size_t from = rig.platform.events().size();
    std::vector<int32_t> fired_at;
    bool was_active = false;
    for (int f = 1; f <= 130; f++) {
        frames(1);
        if (s.shot_active && !was_active)
            fired_at.push_back(f);
        // Never a second shot while one climbs: it goes up 3 a frame from where it was.
        was_active = s.shot_active;
    }
    // From 180 it climbs 3 a frame, is gone once above the top (the 61st
    // frame), and the held button fires the next one in the frame after.
    EXPECT_EQ(fired_at, (std::vector<int32_t>{1, 62, 123}));
    EXPECT_EQ(sounds(SND_SHOT, from), 3);
}

TEST_F(rules, each_mission_loads_its_schedule_into_cleared_tables_and_resets_health_and_place)
{
    // What clearing and filling give, mission by mission.
    std::vector<std::vector<int32_t>> wanted[5];
    void (*const fill[4])() = {nullptr, fill_spawn_tables_1, fill_spawn_tables_2, fill_spawn_tables_3};
    for (int m = 1; m <= 4; m++) {
        clear_spawn_tables();
        if (m <= 3)
            fill[m]();
        for (int32_t *table : TABLES)
            wanted[m].emplace_back(table, table + SPAWN_TABLE_SIZE);
    }
    for (int m = 1; m <= 4; m++) {
        SCOPED_TRACE("mission " + std::to_string(m));
        // Left over from before: junk in every entry, a damaged ship somewhere else.
        for (int32_t *table : TABLES)
            for (int i = 0; i < SPAWN_TABLE_SIZE; i++)
                table[i] = 777;
        s.health = 3;
        s.ship_x = 17;
        s.ship_y = 99;
        ASSERT_TRUE(rig.begin(m, 2));
        for (int t = 0; t < 4; t++)
            EXPECT_EQ(std::vector<int32_t>(TABLES[t], TABLES[t] + SPAWN_TABLE_SIZE), wanted[m][t]) << "table " << t;
        EXPECT_EQ(s.health, 50);
        EXPECT_EQ(s.ship_x, 300);
        EXPECT_EQ(s.ship_y, 180);
        EXPECT_EQ(s.boss_active, m == 4);
    }
}

TEST_F(rules, the_status_line_shows_the_score_and_the_difficulty_word_in_its_colour)
{
    struct row {
        int difficulty;
        const char *word;  // null: none
        int colour;
    };
    const row rows[] = {{1, "Leicht", 10}, {2, "Mittel", 219}, {3, "Schwer", 4}, {0, nullptr, 0}, {4, nullptr, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE("difficulty " + std::to_string(r.difficulty));
        fresh(r.difficulty);
        profile.score = 12345;
        // A plain background under the line, so that nothing but the text is there.
        clear_to_color(s.background, 0);
        frames(1);
        ASSERT_TRUE(shown);
        // The score's left edge at (10, 10), in colour 14, in the 8x8 font.
        BITMAP *expected = create_bitmap(320, 8);
        clear_to_color(expected, 0);
        textout_ex(expected, font, "12345", 10, 0, 14, -1);
        if (r.word)
            textout_centre_ex(expected, font, r.word, 160, 0, r.colour, -1);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 260; x++)
                ASSERT_EQ(shown->at(x, 10 + y), getpixel(expected, x, y)) << "(" << x << ", " << 10 + y << ")";
        destroy_bitmap(expected);
    }
}

namespace {

// The schedules as the level design writes them: "a to b step s", "(each xk)"
// after a run, "v xk", "(empty entry)", runs separated by ";".
std::vector<int32_t> expand(const std::string &notation)
{
    std::vector<int32_t> entries;
    std::stringstream list(notation);
    std::string part;
    while (std::getline(list, part, ';')) {
        std::stringstream words(part);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (w[0] == "(empty") {
            entries.push_back(0);
        } else if (w.size() >= 5 && w[1] == "to") {
            int each = w.size() == 7 ? std::stoi(w[6].substr(1)) : 1;  // "(each", "x2)"
            for (int32_t t = std::stoi(w[0]); t <= std::stoi(w[2]); t += std::stoi(w[4]))
                for (int k = 0; k < each; k++)
                    entries.push_back(t);
        } else if (w.size() == 2) {
            for (int k = 0; k < std::stoi(w[1].substr(1)); k++)
                entries.push_back(std::stoi(w[0]));
        } else {
            entries.push_back(std::stoi(w[0]));
        }
    }
    return entries;
}

} // namespace

TEST(schedule_values, every_entry_of_every_table_from_entry_1_on)
{
    struct row {
        int mission;
        int table;  // seekers, sweepers, trackers, fallers
        const char *notation;
    };
    const row rows[] = {
        {1, 0, "600 to 1000 step 100; 1000 to 2000 step 200; 2900 to 4000 step 100; 5050 to 6000 step 50; "
               "7100 to 9000 step 50; 9600 to 10000 step 50"},
        {1, 1, "9850 x2"},
        {1, 2, ""},
        {1, 3, "250 to 600 step 50 (each x2); 650 to 900 step 50; 1000 x2; 1050 to 1400 step 50; "
               "1450 to 1700 step 50 (each x2); 1750 to 2050 step 100; 2100; 2010 to 2170 step 10; 2178; "
               "2190 to 2500 step 10; 4200 to 5000 step 50 (each x3); 5050; 5000 to 5600 step 50; "
               "5700 to 7000 step 50; 9050 to 9200 step 50 (each x2); 9500"},
        {2, 0, "200 to 2000 step 100; 3000 to 4500 step 100; 5200 to 7000 step 50; 8300 to 8500 step 100; 8650; "
               "8900 to 9000 step 50; 9020 to 9920 step 100; 9970; 10000"},
        {2, 1, "400; 600; 1200 to 1600 step 200; 2000; 1950; 4750; 5000 to 6000 step 500; 6300 to 6900 step 300; "
               "7000; 8200; (empty entry); 8400; (empty entry); 8600; 9030 to 9830 step 200; 10000"},
        {2, 2, "9700 to 9900 step 100"},
        {2, 3, "2100 to 5000 step 50; 7100 to 8200 step 100; 9050 to 10000 step 50"},
        {3, 0, "200 x2; 400 to 1400 step 200; 1500 to 2600 step 100; 2670 to 3020 step 50; 3020 x2; "
               "3320 to 4820 step 100; 5620 to 6420 step 200; 6670 to 8270 step 200; 8320 to 8570 step 50; "
               "9020 to 9970 step 50; 10000"},
        {3, 1, "200; 500; 1000 to 1800 step 400; 2000; 3000 to 3100 step 50; 4000 to 4800 step 200; "
               "5600 to 6500 step 450; 7000; 8000 to 9000 step 500; 9200 to 10000 step 200"},
        {3, 2, "230; 680; 1330; 1880; 2530; 3080; 3830; 4430; 4630; 5730; 6130; 6380; 7030; 7980; 8680; "
               "9030 to 9930 step 300"},
        {3, 3, "200 to 2000 step 50; 3050 to 4950 step 100; 5000; 5050 to 5500 step 50 (each x3); "
               "7000 to 8500 step 100; 9050 to 10000 step 50"},
    };
    void (*const fill[4])() = {nullptr, fill_spawn_tables_1, fill_spawn_tables_2, fill_spawn_tables_3};
    for (const row &r : rows) {
        SCOPED_TRACE("mission " + std::to_string(r.mission) + " table " + std::to_string(r.table));
        clear_spawn_tables();
        fill[r.mission]();
        std::vector<int32_t> want(SPAWN_TABLE_SIZE, 0);
        std::vector<int32_t> listed = expand(r.notation);
        ASSERT_LT(listed.size(), want.size());
        std::copy(listed.begin(), listed.end(), want.begin() + 1);
        const int32_t *table = TABLES[r.table];
        for (int i = 0; i < SPAWN_TABLE_SIZE; i++)
            EXPECT_EQ(table[i], want[i]) << "entry " << i;
    }
}

namespace {

// The SLOT menu as it should look with the cursor on `slot`.
bool slot_menu_shows(const pixels &shot, int slot)
{
    static const char *const NAMES[] = {"Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5"};
    BITMAP *expected = create_bitmap(320, 200);
    clear_to_color(expected, 1);
    textout_ex(expected, menu_font(), "SLOT", 110, 5, 4, -1);
    for (int i = 0; i < 5; i++)
        textout_ex(expected, menu_font(), NAMES[i], 110, 50 + 30 * i, i + 1 == slot ? 14 : 7, -1);
    bool same = differing_pixels(expected, shot) == 0;
    destroy_bitmap(expected);
    return same;
}

} // namespace

TEST(slot_menu, every_slot_can_be_chosen_and_the_cursor_wraps_both_ways)
{
    struct row {
        const char *name;
        unsigned control;
        int pushes;
        int slot;
    };
    const row rows[] = {
        {"slot 1 at once", 0, 0, 1},         {"down once: slot 2", PAD_DOWN, 1, 2},
        {"down twice: slot 3", PAD_DOWN, 2, 3}, {"down three times: slot 4", PAD_DOWN, 3, 4},
        {"down four times: slot 5", PAD_DOWN, 4, 5}, {"down five times wraps to slot 1", PAD_DOWN, 5, 1},
        {"up from slot 1 wraps to slot 5", PAD_UP, 1, 5}, {"up twice: slot 4", PAD_UP, 2, 4},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        input_script script = through_title();
        script.tap(BTN_B).idle(100);
        for (int i = 0; i < r.pushes; i++)
            script.tap(r.control);
        script.idle(100).tap(BTN_B).idle(500).tap(BTN_R).idle(200);
        piloted_game game(script);
        // Five slots, each with its own score, all in mission 2.
        for (int slot = 1; slot <= 5; slot++) {
            const unsigned char b[18] = {static_cast<unsigned char>(slot), 0, 0, 0, 2, 0, 0, 0, 10, 0,
                                         50,                               0, 1, 0, 0, 0, 0, 0};
            std::ofstream out(game.folder.path() + "/slot" + std::to_string(slot) + ".dat", std::ios::binary);
            out.write(reinterpret_cast<const char *>(b), sizeof b);
        }
        // The last frame of the slot menu, looked at as the mission's music begins.
        std::unique_ptr<pixels> last_menu_frame;
        bool in_mission = false, shown = false;
        game.platform.on_event = [&](const platform_event &e) {
            if (e.text == "play_midi 44 loop" && !in_mission) {
                in_mission = true;
                shown = last_menu_frame && slot_menu_shows(*last_menu_frame, r.slot);
            }
        };
        game.platform.on_frame = [&](BITMAP *scr) {
            if (campaign_in_play && !in_mission)
                last_menu_frame = std::make_unique<pixels>(scr, 0, 20, 320, 200);
            return true;
        };
        ASSERT_EQ(game.run(), 0);
        EXPECT_EQ(current_slot, r.slot);
        EXPECT_EQ(profile.score, r.slot);  // the chosen slot's file was loaded
        EXPECT_TRUE(shown);
    }
}
