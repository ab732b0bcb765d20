// The final boss's share of the mission frame, called step by step on a
// campaign_state with the game files loaded headless: its strength, the hits
// on it, its fan shots against the ship, the sweep and the attack cycle, the
// drawing and erasing, and the break-up on the virtual clock.

#include "campaign/boss.h"
#include "campaign_pilot.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

BITMAP *sprite(int index)
{
    return static_cast<BITMAP *>(game_data[index].dat);
}

std::string sample_event(int index)
{
    return "play_sample " + std::to_string(index) + " 255 127 1000 once";
}

// A seed whose first roll, rand() mod 30, is 1: the idle boss drops its bomb at once.
unsigned seed_that_attacks_at_once()
{
    for (unsigned seed = 1;; seed++) {
        std::srand(seed);
        if (std::rand() % 30 == 1)
            return seed;
    }
}

// Colour the back buffer shows where nothing is drawn.
constexpr int SENTINEL = 200;

class boss_fight : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<mission_rig>();
        ASSERT_TRUE(rig->ready());
        begin(1);
    }

    // Mission 4 starts at this difficulty, the ship in its start place.
    void begin(int difficulty)
    {
        state = campaign_state{};
        state.tick = 1;
        state.health = 50;
        state.ship_x = 300;
        state.ship_y = 180;
        profile = {1000, 4, 10, 50, static_cast<int16_t>(difficulty), 1, 0};
        boss_start(state, difficulty);
    }

    // The boss already down at the top, idle, sweeping right from x.
    void at_top(int32_t x)
    {
        state.boss_x = x;
        state.boss_y = 0;
        state.boss_moving_left = false;
    }

    // The boss's later share of the frame: its shots against the ship, then its move.
    void boss_frame()
    {
        boss_fan_hits_ship(state);
        boss_move_and_attack(state);
    }

    // A shot in the middle of the boss.
    void hit()
    {
        state.shot_active = true;
        state.shot_x = state.boss_x + 13;
        state.shot_y = state.boss_y + 15;
        boss_take_hits(state);
    }

    int count(const std::string &text) const { return rig->count_events(text); }

    void fill_back_buffer() { clear_to_color(back_buffer, SENTINEL); }

    // The library and the game files; the boss is tried on a state of its own.
    std::unique_ptr<mission_rig> rig;
    campaign_state state{};
};

// --- Strength, hits and the break-up

TEST_F(boss_fight, the_boss_falls_to_the_10th_20th_or_40th_hit_and_pays_by_difficulty)
{
    struct row {
        int difficulty;
        int hits;
        int32_t points;
    };
    const row rows[] = {
        {1, 10, 6000}, {2, 20, 12000}, {3, 40, 24000},
        // A damaged slot file: as strong as on "Leicht", no points.
        {0, 10, 0}, {7, 10, 0},
    };
    for (const row &r : rows) {
        begin(r.difficulty);
        at_top(100);
        // Long past 10000 frames, with something left in the enemy count.
        state.tick = 12345;
        state.enemy_count = 3;
        const int hits_before = count(sample_event(SND_HIT));
        for (int n = 1; n < r.hits; n++) {
            hit();
            ASSERT_TRUE(state.boss_active) << r.difficulty << " hit " << n;
            EXPECT_EQ(state.shot_y, -1);
            EXPECT_TRUE(state.shot_active);
        }
        EXPECT_EQ(state.boss_hp, 10) << r.difficulty;
        EXPECT_EQ(profile.score, 1000) << r.difficulty;
        hit();
        EXPECT_FALSE(state.boss_active) << r.difficulty;
        EXPECT_EQ(state.boss_hp, 0) << r.difficulty;
        EXPECT_EQ(state.tick, 10000) << r.difficulty;
        EXPECT_EQ(state.enemy_count, 0) << r.difficulty;
        EXPECT_EQ(profile.score, 1000 + r.points) << r.difficulty;
        EXPECT_EQ(count(sample_event(SND_HIT)) - hits_before, r.hits) << r.difficulty;
    }
}

TEST_F(boss_fight, a_shot_that_misses_the_window_changes_nothing)
{
    at_top(100);
    // The window: shot_x - boss_x from -3 to 29, shot_y - boss_y from -3 to 31.
    struct row {
        int dx, dy;
        bool hits;
    };
    const row rows[] = {
        {-3, -3, true}, {29, 31, true}, {-4, 10, false}, {30, 10, false}, {10, -4, false}, {10, 32, false},
    };
    for (const row &r : rows) {
        state.boss_hp = 200;
        state.shot_active = true;
        state.shot_x = state.boss_x + r.dx;
        state.shot_y = state.boss_y + r.dy;
        boss_take_hits(state);
        EXPECT_EQ(state.boss_hp, r.hits ? 190 : 200) << r.dx << "," << r.dy;
        EXPECT_EQ(state.shot_y, r.hits ? -1 : state.boss_y + r.dy) << r.dx << "," << r.dy;
    }
}

TEST_F(boss_fight, the_break_up_shows_five_pictures_and_the_wreck_on_the_clock)
{
    begin(2);
    at_top(100);
    state.boss_hp = 10;
    struct seen {
        long time;
        int32_t score;
        int differing;   // pixels of the boss's place that differ from the expected picture
    };
    std::vector<seen> frames;
    long start = 0;
    rig->platform.on_frame = [&](BITMAP *scr) {
        int index = frames.size() < 5 ? SPR_BOSS_BREAKUP_1 + static_cast<int>(frames.size()) : SPR_BOSS_WRECK;
        frames.push_back({rig->platform.now() - start, profile.score, differing_pixels(sprite(index), pixels(scr, 0, 20, 320, 200), 100, 0)});
        return true;
    };
    const size_t events_before = rig->platform.events().size();
    start = rig->platform.now();
    hit();
    ASSERT_EQ(frames.size(), 6u);
    for (size_t k = 0; k < frames.size(); k++) {
        EXPECT_EQ(frames[k].time, static_cast<long>(k) * 100) << k;
        EXPECT_EQ(frames[k].differing, 0) << k;
        // The points are in the score before the first picture.
        EXPECT_EQ(frames[k].score, 1000 + 12000) << k;
    }
    std::vector<std::string> texts;
    for (size_t i = events_before; i < rig->platform.events().size(); i++)
        texts.push_back(rig->platform.events()[i].text);
    const std::vector<std::string> expected = {sample_event(SND_HIT), sample_event(SND_EXPLOSION), "rest 100",
                                               "rest 100", "rest 100", "rest 100", "rest 100", "rest 1000"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(rig->platform.now() - start, 1500);
}

// --- Fan shots against the ship

TEST_F(boss_fight, one_fan_shot_reaching_the_ship_takes_its_whole_health_at_every_difficulty)
{
    for (int difficulty : {1, 2, 3}) {
        begin(difficulty);
        at_top(100);
        std::srand(seed_that_attacks_at_once());
        std::vector<int32_t> hit_rows;
        int32_t health_after_first = 0;
        // One attack, from the bomb to the fan's fall below the play area.
        for (int frame = 0; frame < 400 && (frame == 0 || state.boss_state != BOSS_IDLE); frame++) {
            // The ship waits under the middle shot, which only falls.
            if (state.boss_state == BOSS_FAN_SPREADING)
                state.ship_x = state.fan_x[2];
            int32_t before = state.health;
            int32_t row = state.fan_y[2];
            boss_frame();
            if (state.health != before) {
                if (hit_rows.empty())
                    health_after_first = state.health;
                hit_rows.push_back(row);
            }
        }
        EXPECT_EQ(hit_rows, (std::vector<int32_t>{176, 181, 186, 191})) << difficulty;
        EXPECT_EQ(health_after_first, 0) << difficulty;
        EXPECT_EQ(count(sample_event(SND_EXPLOSION)), 4 * difficulty) << difficulty;
    }
}

TEST_F(boss_fight, neither_the_bomb_nor_the_parked_fan_shots_hurt)
{
    // Fresh from the start: the fan shots wait below the play area.
    for (int i = 0; i < 5; i++)
        EXPECT_GT(state.fan_y[i], 200) << i;
    for (int32_t x = 0; x <= 305; x++) {
        state.ship_x = x;
        boss_fan_hits_ship(state);
    }
    // The bomb right on the ship.
    state.boss_state = BOSS_BOMB_FALLING;
    state.bomb_x = state.ship_x;
    state.bomb_y = state.ship_y;
    boss_fan_hits_ship(state);
    EXPECT_EQ(state.health, 50);
    EXPECT_EQ(count(sample_event(SND_EXPLOSION)), 0);
}

// --- Sweep, descent and the attack cycle

TEST_F(boss_fight, the_descent_takes_100_frames_and_draws_no_number)
{
    ASSERT_EQ(state.boss_x, 145);
    ASSERT_EQ(state.boss_y, -100);
    std::srand(42);
    for (int frame = 1; frame <= 100; frame++) {
        boss_frame();
        EXPECT_EQ(state.boss_y, frame - 100);
        EXPECT_EQ(state.boss_state, BOSS_IDLE);
    }
    int next = std::rand();
    std::srand(42);
    EXPECT_EQ(next, std::rand());
    // At the top it stays.
    boss_frame();
    EXPECT_EQ(state.boss_y, 0);
}

TEST_F(boss_fight, at_the_top_one_number_is_drawn_every_frame_whatever_the_state)
{
    at_top(145);
    std::srand(7);
    std::map<int, int> states_seen;
    for (int frame = 0; frame < 1000; frame++) {
        boss_frame();
        states_seen[state.boss_state]++;
    }
    // Every state took part.
    EXPECT_EQ(states_seen.size(), 5u);
    int next = std::rand();
    std::srand(7);
    for (int i = 0; i < 1000; i++)
        std::rand();
    EXPECT_EQ(next, std::rand());
}

TEST_F(boss_fight, the_sweep_turns_at_minus_1_and_292)
{
    at_top(145);
    int32_t lowest = 145, highest = 145;
    std::vector<int32_t> xs;
    for (int frame = 0; frame < 1000; frame++) {
        boss_frame();
        xs.push_back(state.boss_x);
        lowest = std::min(lowest, state.boss_x);
        highest = std::max(highest, state.boss_x);
    }
    EXPECT_EQ(lowest, -1);
    EXPECT_EQ(highest, 292);
    // Right from 145 to 292 in 147 frames, then left to -1 in 293 more, then right again.
    EXPECT_EQ(xs[146], 292);
    EXPECT_EQ(xs[147], 291);
    EXPECT_EQ(xs[146 + 293], -1);
    EXPECT_EQ(xs[146 + 294], 0);
}

TEST_F(boss_fight, at_x_292_the_bomb_drops_at_301_and_the_attack_runs_its_cycle)
{
    at_top(291);
    std::srand(seed_that_attacks_at_once());
    boss_frame();
    EXPECT_EQ(state.boss_x, 292);
    EXPECT_EQ(state.boss_state, BOSS_BOMB_FALLING);
    EXPECT_EQ(state.bomb_x, 301);
    // Released at row 31 below the boss, and the first step is taken at once.
    EXPECT_EQ(state.bomb_y, 32);

    // Frames that did each state's work, the first one included.
    std::map<int, int> frames_in = {{BOSS_BOMB_FALLING, 1}};
    bool spread_checked = false;
    for (int frame = 0; frame < 200 && state.boss_state != BOSS_IDLE; frame++) {
        int working = state.boss_state;
        boss_frame();
        frames_in[working]++;
        if (working == BOSS_FAN_SPREADING && state.boss_state == BOSS_FAN_FALLING) {
            EXPECT_EQ(state.fan_x[0], 141);
            EXPECT_EQ(state.fan_x[1], 221);
            EXPECT_EQ(state.fan_x[2], 301);
            EXPECT_EQ(state.fan_x[3], 381);
            // The rightmost ends far beyond the screen: no ship can meet it.
            EXPECT_EQ(state.fan_x[4], 461);
            for (int i = 0; i < 5; i++)
                EXPECT_EQ(state.fan_y[i], 71) << i;
            spread_checked = true;
        }
    }
    EXPECT_TRUE(spread_checked);
    EXPECT_EQ(state.boss_state, BOSS_IDLE);
    EXPECT_EQ(frames_in, (std::map<int, int>{
                             {BOSS_BOMB_FALLING, 40}, {BOSS_BURST, 1}, {BOSS_FAN_SPREADING, 80}, {BOSS_FAN_FALLING, 26}}));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(state.fan_y[i], 201) << i;
}

// --- Drawing and erasing

TEST_F(boss_fight, the_strength_bar_is_the_right_end_of_the_bar_picture_ending_at_x_50)
{
    BITMAP *bar = sprite(SPR_HEALTH_BAR);
    for (int32_t hp : {400, 200, 100, 90, 15, 8, 7, 0}) {
        fill_back_buffer();
        state.boss_hp = hp;
        boss_draw_strength_bar(state);
        const int w = hp / 8;
        pixels bb(back_buffer);
        int wrong = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                bool in_bar = x >= 50 - w && x < 50 && y < 10;
                wrong += bb.at(x, y) != (in_bar ? getpixel(bar, x, y) : SENTINEL);
            }
        EXPECT_EQ(wrong, 0) << hp;
    }
}

// Pixels of the rectangle that do not show the sprite drawn masked (colour 0 see-through) at (x, y).
int masked_differences(const pixels &bb, BITMAP *picture, int x, int y)
{
    int wrong = 0;
    for (int j = 0; j < picture->h; j++)
        for (int i = 0; i < picture->w; i++) {
            if (x + i < 0 || y + j < 0 || x + i >= 320 || y + j >= 200)
                continue;
            int colour = getpixel(picture, i, j);
            wrong += bb.at(x + i, y + j) != (colour ? colour : SENTINEL);
        }
    return wrong;
}

TEST_F(boss_fight, each_state_draws_the_boss_with_its_bomb_or_fan_and_erases_them)
{
    const int32_t fan_x[5] = {40, 80, 120, 160, 200};
    for (int16_t boss_state : {0, 1, 2, 3, 4}) {
        at_top(100);
        state.boss_y = -10;   // partly above the screen
        state.boss_state = boss_state;
        state.bomb_x = 60;
        state.bomb_y = 90;
        for (int i = 0; i < 5; i++) {
            state.fan_x[i] = fan_x[i];
            state.fan_y[i] = 150;
        }
        fill_back_buffer();
        boss_draw(state);
        pixels drawn(back_buffer);
        EXPECT_EQ(masked_differences(drawn, sprite(SPR_BOSS), 100, -10), 0) << boss_state;
        const bool bomb = boss_state == 1, fan = boss_state >= 2;
        EXPECT_EQ(masked_differences(drawn, sprite(SPR_BOSS_BOMB), 60, 90) == 0, bomb) << boss_state;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(masked_differences(drawn, sprite(SPR_BOSS_SHOT), fan_x[i], 150) == 0, fan) << boss_state;
        // Only the boss, the bomb and the fan shots were drawn.
        int boss_area = 29 * 21, bomb_area = bomb ? 100 : 0, fan_area = fan ? 5 * 25 : 0;
        EXPECT_GE(count_colour_in(drawn, SENTINEL, 0, 0, 320, 200), 320 * 200 - boss_area - bomb_area - fan_area);

        boss_erase(state);
        pixels erased(back_buffer);
        EXPECT_EQ(count_colour_in(erased, 0, 60, 90, 10, 10), bomb ? 100 : 0) << boss_state;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(count_colour_in(erased, 0, fan_x[i], 150, 5, 5), fan ? 25 : 0) << boss_state;
        // The boss itself stays: the background covers it.
        EXPECT_EQ(masked_differences(erased, sprite(SPR_BOSS), 100, -10), 0) << boss_state;
    }
}

TEST_F(boss_fight, the_parked_fan_shots_stay_out_of_sight_in_the_first_burst)
{
    at_top(145);
    state.boss_state = BOSS_BURST;
    fill_back_buffer();
    boss_draw(state);
    pixels drawn(back_buffer);
    // Nothing but the boss was drawn.
    EXPECT_EQ(count_colour_in(drawn, SENTINEL, 0, 31, 320, 169), 320 * 169);
    boss_erase(state);
    EXPECT_EQ(count_colour_in(pixels(back_buffer), SENTINEL, 0, 31, 320, 169), 320 * 169);
}

} // namespace
