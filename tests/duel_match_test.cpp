// Whole duel matches headless: small pilots fly the two ships from the
// fight's own state, so every fight of a match can be won by the player the
// case wants; the tests look at the results, the screens and the timings.

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/match.h"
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

enum planned { FIRST_WINS, SECOND_WINS, BOTH_HIT, QUIT };

// Two pilots on one row: both fly to the arena's open row near the bottom
// (the first up through the wrap-around, the second down), turn to face each
// other, and whoever the plan names holds fire.
class pilots {
public:
    pilots(int16_t arena, std::vector<planned> plan) : plan(std::move(plan)), row(arena == 2 ? 175 : 185) {}

    // Each fight's set-up installs the tick: a new fight of the plan begins.
    void on_event(const platform_event &e)
    {
        if (e.text == "install_int 1000") {
            fight++;
            in_fight = true;
            turned[0] = turned[1] = 0;
        } else if (e.text == "stop_midi" || e.text == "remove_int") {
            in_fight = false;
        }
    }

    // True when the pilots hold the controls: during fights.
    bool steer(handheld_pad_state &pad)
    {
        if (!in_fight)
            return false;
        const planned now = fight - 1 < static_cast<int>(plan.size()) ? plan[fight - 1] : QUIT;
        if (now == QUIT) {
            pad.buttons[0] = pad.buttons[1] = pad.buttons[2] = pad.buttons[3] = 1;
            return true;
        }
        const duel_ship &a = duel.ships[0], &b = duel.ships[1];
        // Two steps right when both fire: the shots then meet their targets in the same frame.
        const int first_turns = now == BOTH_HIT ? 2 : 1;
        const bool ready = a.y == row && b.y == row && turned[0] == first_turns && turned[1] == 1;
        if (ready) {
            pad.buttons[5] = now == FIRST_WINS || now == BOTH_HIT;    // L
            pad.buttons[4] = now == SECOND_WINS || now == BOTH_HIT;   // R
            return true;
        }
        if (a.y != row) {
            pad.up = true;
        } else if (turned[0] < first_turns) {
            pad.right = true;
            turned[0]++;
        }
        if (b.y != row) {
            pad.buttons[1] = 1;   // X: down
        } else if (!turned[1]) {
            pad.buttons[3] = 1;   // A: left
            turned[1] = 1;
        }
        return true;
    }

    bool flying() const { return in_fight; }

private:
    std::vector<planned> plan;
    int row;
    int fight = 0;
    bool in_fight = false;
    int turned[2] = {0, 0};
};

// What the match showed and did, fight by fight.
struct fight_record {
    int32_t health[2];
    int32_t destroyed[2];
};

struct match_run {
    match_run(int16_t arena, std::vector<planned> plan, int preset)
        : p(arena, plan), s(input_script().idle(10 * 60 * 1000))
    {
        s.platform.on_event = [this](const platform_event &e) {
            p.on_event(e);
            if (e.text == "stop_midi")
                fights.push_back({{duel.ships[0].health, duel.ships[1].health},
                                  {duel.ships[0].destroyed, duel.ships[1].destroyed}});
        };
        s.platform.pilot = [this](handheld_pad_state &pad) { return p.steer(pad); };
        s.on_frame = [this](BITMAP *scr) {
            if (!p.flying() && tally_shown(scr, duel.wins[0], duel.wins[1]))
                tallies.push_back(std::to_string(duel.wins[0]) + ":" + std::to_string(duel.wins[1]));
        };
        s.keep_shots = false;
        ok = s.ready();
        if (ok) {
            apply_duel_preset(preset);
            duel.wins[0] = duel.wins[1] = 0;
            finished = s.run([arena] { run_duel_match(arena); });
        }
    }

    // The screen shows exactly the tally of these wins: tokens of 60x60 in two rows.
    static bool tally_shown(BITMAP *scr, int first, int second)
    {
        // A quick look first: below the tokens the tally is all colour 0.
        if (getpixel(scr, 319, 20 + 199) != 0 || getpixel(scr, 0, 20 + 199) != 0)
            return false;
        BITMAP *expected = create_bitmap(320, 200);
        clear_bitmap(expected);
        for (int i = 0; i < first; i++)
            blit(duel_picture(SPR_WIN_TOKEN_1), expected, 0, 0, 60 * i, 30, 60, 60);
        for (int i = 0; i < second; i++)
            blit(duel_picture(SPR_WIN_TOKEN_2), expected, 0, 0, 60 * i, 120, 60, 60);
        bool same = differing_pixels(expected, pixels(scr, 0, 20, 320, 200)) == 0;
        destroy_bitmap(expected);
        return same;
    }

    pilots p;
    duel_stage s;
    bool ok = false;
    bool finished = false;
    std::vector<fight_record> fights;
    std::vector<std::string> tallies;
};

TEST(duel_match, a_normal_match_on_each_arena_is_played_to_its_winner)
{
    const std::vector<planned> plan = {FIRST_WINS, SECOND_WINS, FIRST_WINS, BOTH_HIT, SECOND_WINS, FIRST_WINS,
                                       FIRST_WINS};
    for (int16_t arena = 1; arena <= 3; arena++) {
        match_run m(arena, plan, 2);
        ASSERT_TRUE(m.ok);
        ASSERT_TRUE(m.finished) << "arena " << arena;
        ASSERT_EQ(m.fights.size(), plan.size()) << "arena " << arena;
        int32_t counted[2] = {0, 0};
        for (size_t i = 0; i < plan.size(); i++) {
            const fight_record &f = m.fights[i];
            const bool first_down = plan[i] == SECOND_WINS || plan[i] == BOTH_HIT;
            const bool second_down = plan[i] == FIRST_WINS || plan[i] == BOTH_HIT;
            EXPECT_EQ(f.destroyed[0], first_down) << "arena " << arena << " fight " << i + 1;
            EXPECT_EQ(f.destroyed[1], second_down) << "arena " << arena << " fight " << i + 1;
            // Five hits of 10 on 50: the loser is at 0, the winner untouched.
            for (int p = 0; p < 2; p++)
                EXPECT_EQ(f.health[p], f.destroyed[p] ? 0 : 50) << "arena " << arena << " fight " << i + 1;
            counted[0] += f.destroyed[1];
            counted[1] += f.destroyed[0];
        }
        EXPECT_EQ(duel.wins[0], counted[0]);
        EXPECT_EQ(duel.wins[1], counted[1]);
        EXPECT_EQ(duel.wins[0], 5);
        EXPECT_EQ(duel.wins[1], 3);
        const std::vector<std::string> tallies = {"1:0", "1:1", "2:1", "3:2", "3:3", "4:3", "5:3"};
        EXPECT_EQ(m.tallies, tallies) << "arena " << arena;
        EXPECT_EQ(m.s.count_events("play_midi 50 loop"), 7);
        EXPECT_EQ(m.s.count_events("install_int 1000"), 7);
        // The winner's picture ends it.
        EXPECT_EQ(differing_pixels(duel_picture(BMP_DUEL_WINNER_1), pixels(screen, 0, 20, 320, 200)), 0);
        EXPECT_EQ(m.s.platform.events().back().text, "rest 3000");
    }
}

TEST(duel_match, both_destroyed_at_4_4_shows_the_second_players_picture)
{
    match_run m(1, {BOTH_HIT, BOTH_HIT, BOTH_HIT, BOTH_HIT, BOTH_HIT}, 1);
    ASSERT_TRUE(m.ok);
    ASSERT_TRUE(m.finished);
    EXPECT_EQ(m.fights.size(), 5u);
    EXPECT_EQ(duel.wins[0], 5);
    EXPECT_EQ(duel.wins[1], 5);
    // Five tokens a row at most, the last at x 240.
    EXPECT_EQ(m.tallies.back(), "5:5");
    EXPECT_EQ(differing_pixels(duel_picture(BMP_DUEL_WINNER_2), pixels(screen, 0, 20, 320, 200)), 0);
}

TEST(duel_match, nine_fights_at_most)
{
    match_run m(3, {FIRST_WINS, SECOND_WINS, FIRST_WINS, SECOND_WINS, FIRST_WINS, SECOND_WINS, FIRST_WINS,
                    SECOND_WINS, SECOND_WINS, FIRST_WINS},
                1);
    ASSERT_TRUE(m.ok);
    ASSERT_TRUE(m.finished);
    EXPECT_EQ(m.fights.size(), 9u);
    EXPECT_EQ(m.tallies.back(), "4:5");
    EXPECT_EQ(differing_pixels(duel_picture(BMP_DUEL_WINNER_2), pixels(screen, 0, 20, 320, 200)), 0);
}

TEST(duel_match, explosion_tally_and_winner_take_their_time)
{
    match_run m(1, {SECOND_WINS, BOTH_HIT, SECOND_WINS, SECOND_WINS, SECOND_WINS}, 1);
    ASSERT_TRUE(m.ok);
    ASSERT_TRUE(m.finished);
    // From each fight's end to the next fight's set-up.
    std::vector<std::vector<std::string>> after_fights;
    std::vector<long> times;
    bool collecting = false;
    for (const platform_event &e : m.s.platform.events()) {
        if (e.text == "stop_midi") {
            collecting = true;
            after_fights.emplace_back();
            times.push_back(e.time_ms);
        } else if (e.text == "install_int 1000" && collecting) {
            collecting = false;
            times.back() = e.time_ms - times.back();
        }
        if (collecting)
            after_fights.back().push_back(e.text);
    }
    const std::vector<std::string> one = {
        "stop_midi", "play_sample 12 255 127 1000 once", "rest 50", "rest 50", "rest 50", "rest 50", "rest 50",
        "rest 50",   "rest 1000",                         "rest 1000"};
    std::vector<std::string> both = one;
    both.insert(both.end() - 1, one.begin() + 2, one.end() - 1);
    std::vector<std::string> last = one;
    last.push_back("rest 3000");
    ASSERT_EQ(after_fights.size(), 5u);
    EXPECT_EQ(after_fights[0], one);
    EXPECT_EQ(after_fights[1], both);
    EXPECT_EQ(after_fights[4], last);
    EXPECT_EQ(times[0], 6 * 50 + 1000 + 1000);
    EXPECT_EQ(times[1], 2 * (6 * 50 + 1000) + 1000);
}

TEST(duel_match, the_explosion_beside_the_survivor)
{
    // The first frames after each fight: where the explosion and the survivor are.
    struct seen_frame {
        pixels shot;
        duel_ship ships[2];
    };
    std::vector<seen_frame> after;
    bool watching = false;
    int fight = 0;
    pilots p(2, {FIRST_WINS, SECOND_WINS, FIRST_WINS, FIRST_WINS, FIRST_WINS, FIRST_WINS});
    duel_stage s(input_script().idle(10 * 60 * 1000));
    ASSERT_TRUE(s.ready());
    s.keep_shots = false;
    s.platform.on_event = [&](const platform_event &e) {
        p.on_event(e);
        if (e.text == "stop_midi") {
            watching = true;
            fight++;
        }
        if (e.text == "install_int 1000")
            watching = false;
    };
    s.platform.pilot = [&](handheld_pad_state &pad) { return p.steer(pad); };
    s.on_frame = [&](BITMAP *scr) {
        if (watching && fight <= 2)
            after.push_back({pixels(scr, 0, 20, 320, 200), {duel.ships[0], duel.ships[1]}});
    };
    apply_duel_preset(1);
    duel.wins[0] = duel.wins[1] = 0;
    ASSERT_TRUE(s.run([] { run_duel_match(2); }));
    // Fight 1: the second ship explodes, then fight 2: the first. Each: six
    // explosion frames, the empty place, the tally.
    ASSERT_EQ(after.size(), 16u);
    for (int f = 0; f < 2; f++) {
        const int loser = f == 0 ? 1 : 0;
        for (int i = 0; i < 6; i++) {
            const seen_frame &frame = after[8 * f + i];
            const duel_ship &wreck = frame.ships[loser], &survivor = frame.ships[1 - loser];
            EXPECT_EQ(differing_pixels(duel_picture(SPR_EXPLOSION_1 + i), frame.shot, wreck.x, wreck.y), 0);
            EXPECT_EQ(differing_pixels(duel_picture(loser == 1 ? SPR_SHIP1_IDLE_UP : SPR_SHIP2_IDLE_UP), frame.shot,
                                       survivor.x, survivor.y),
                      0);
        }
        const seen_frame &empty = after[8 * f + 6];
        EXPECT_EQ(count_colour_in(empty.shot, 0, empty.ships[loser].x, empty.ships[loser].y, 15, 15), 15 * 15);
    }
}

TEST(duel_match, quitting_a_fight_goes_back_at_once)
{
    match_run m(1, {FIRST_WINS, QUIT}, 1);
    ASSERT_TRUE(m.ok);
    ASSERT_TRUE(m.finished);
    EXPECT_EQ(m.fights.size(), 1u);
    EXPECT_EQ(m.tallies, std::vector<std::string>{"1:0"});
    // No explosion sound, tally or picture after the quit: the last thing was the quit fight's frame.
    EXPECT_EQ(m.s.count_events("play_sample 12"), 1);
    EXPECT_EQ(m.s.platform.events().back().text, "rest 10");
}

} // namespace

namespace {

TEST(duel_match, from_the_menus_into_the_fights_and_a_quit_loses_the_wins)
{
    input_script script = through_title();
    auto into_sudden_death = [&script] {
        script.idle(100).tap(PAD_DOWN).tap(BTN_B).idle(100).tap(BTN_B).idle(100).tap(BTN_B).idle(9000);
    };
    into_sudden_death();
    into_sudden_death();
    piloted_game game(script);
    pilots p(1, {FIRST_WINS, QUIT, SECOND_WINS, QUIT});
    std::vector<std::string> tallies;
    std::vector<std::string> seen;
    game.platform.on_event = [&](const platform_event &e) {
        p.on_event(e);
        if (e.text == "install_int 1000" || e.text == "remove_int" || e.text == "stop_midi")
            seen.push_back(e.text);
    };
    game.platform.pilot = [&](handheld_pad_state &pad) { return p.steer(pad); };
    game.platform.on_frame = [&](BITMAP *scr) {
        if (!p.flying() && match_run::tally_shown(scr, duel.wins[0], duel.wins[1]) && (duel.wins[0] || duel.wins[1]))
            tallies.push_back(std::to_string(duel.wins[0]) + ":" + std::to_string(duel.wins[1]));
        return true;
    };
    game.run();
    // The second duel starts from 0:0: its first tally is the second player's one win.
    EXPECT_EQ(tallies, (std::vector<std::string>{"1:0", "0:1"}));
    const std::vector<std::string> expected = {
        "remove_int",                                             // the first main menu entry
        "install_int 1000", "stop_midi", "install_int 1000",      // a won fight, then the quit one
        "remove_int",                                             // straight back to the main menu
        "install_int 1000", "stop_midi", "install_int 1000", "remove_int",
    };
    EXPECT_EQ(seen, expected);
}

} // namespace
