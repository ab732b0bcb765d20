// The computer in the duel's second seat, headless: the seat seam (its
// buttons in place of the person's, the chord that leaves a duel), the
// line-up screens it answers, the fixture positions against a wall, how long
// each level waits before it fires at a ship in line, a few
// whole matches between its levels and against the reference pilot, and a
// match against it recorded and replayed.

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "duel_stage.h"
#include "headless_replay.h"
#include "opponent/computer.h"
#include "opponent_match.h"
#include "platform/seat_input.h"
#include "profile/profile.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "replay/run_digest.h"
#include "shell/menu_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A source that answers what the test tells it.
class told_source : public seat_input {
public:
    seat_answer answer;
    seat_answer poll() override { return answer; }
};

unsigned shown_controls()
{
    return input_word::of_joystick(joy[0]).bits;
}

TEST(seat_seam, owned_controls_are_the_sources_and_the_leaving_chord_stays_the_persons)
{
    // The person holds B and R, and the second player's shield key "1".
    input_script script;
    script.hold(BTN_B | BTN_R | PAD_LEFT, 100, {KEY_1, KEY_RSHIFT}).hold(BTN_B | BTN_X | BTN_Y | BTN_A, 100);
    headless_platform device(script);
    ASSERT_TRUE(device.start_library());
    told_source source;
    seat_backend seats(device, source);
    const seat_layout &second = seat_controls(SECOND_SEAT);

    // Owning nothing, the source adds its buttons to the person's.
    source.answer.held = BTN_Y | WEAPON_LASER_2;
    seats.poll_joystick();
    EXPECT_EQ(shown_controls(), BTN_B | BTN_R | PAD_LEFT | BTN_Y);
    EXPECT_TRUE(seats.key_down(KEY_1));
    EXPECT_TRUE(seats.key_down(KEY_2));
    EXPECT_TRUE(seats.key_down(KEY_RSHIFT));

    // Owning the second seat: the person's B, R and "1" steer nothing; the pad and Right Shift are the first player's.
    source.answer.owned = second.all();
    source.answer.held = BTN_A;
    seats.poll_joystick();
    EXPECT_EQ(shown_controls(), PAD_LEFT | BTN_A);
    EXPECT_FALSE(seats.key_down(KEY_1));
    EXPECT_FALSE(seats.key_down(KEY_2));
    EXPECT_TRUE(seats.key_down(KEY_RSHIFT));

    // B, X, Y and A held together by the person still leave the duel.
    device.rest(100);
    seats.poll_joystick();
    EXPECT_EQ(shown_controls(), BTN_B | BTN_X | BTN_Y | BTN_A);
    device.stop_library();
}

// The line-up with the computer in the second seat: the person's script plays the first player.
struct lineup_run {
    explicit lineup_run(input_script script, const std::vector<int> &slots = {})
        : stage(std::move(script)), computer(SECOND_SEAT, OPPONENT_MITTEL, 1), seats(stage.platform, computer)
    {
        for (int slot : slots) {
            // Firepower slot * 2, defence slot * 10, shield on the even slots.
            std::string bytes(18, '\0');
            bytes[4] = 2;
            bytes[8] = static_cast<char>(slot * 2);
            bytes[10] = static_cast<char>(slot * 10);
            bytes[14] = static_cast<char>(slot % 2 == 0);
            std::ofstream("slot" + std::to_string(slot) + ".dat", std::ios::binary) << bytes;
        }
        computer.run_starts();
        stage.keep_shots = false;
        platform_select(&seats);
    }
    ~lineup_run() { platform_select(&stage.platform); }

    duel_stage stage;
    computer_opponent computer;
    seat_backend seats;
};

TEST(opponent_lineup, benutzer_the_computer_takes_the_first_players_values)
{
    // The first player: firepower 9 (left), defence 52 (down, right, right), laser on (down, down, right), B.
    input_script s;
    s.idle(200).tap(PAD_LEFT).tap(PAD_DOWN).tap(PAD_RIGHT).tap(PAD_RIGHT).tap(PAD_DOWN).tap(PAD_DOWN);
    s.tap(PAD_RIGHT).tap(BTN_B).idle(20000);
    lineup_run run(s);
    ASSERT_TRUE(run.stage.ready());
    bool edited = false;
    ASSERT_TRUE(run.stage.run([&] { edited = edit_duel_stats(); }));
    EXPECT_TRUE(edited);
    EXPECT_EQ(lineup_screen, LINEUP_NONE);
    const duel_player_record &first = duel_player[0], &second = duel_player[1];
    EXPECT_EQ(first.firepower, 9);
    EXPECT_EQ(first.defence, 52);
    EXPECT_EQ(first.shield_unlocked, 0);
    EXPECT_EQ(first.laser_unlocked, 1);
    EXPECT_EQ(second.firepower, first.firepower);
    EXPECT_EQ(second.defence, first.defence);
    EXPECT_EQ(second.shield_unlocked, first.shield_unlocked);
    EXPECT_EQ(second.laser_unlocked, first.laser_unlocked);
}

TEST(opponent_lineup, laden_the_computer_takes_the_first_slot_the_rules_allow)
{
    // Files in slots 2 and 4; the first player takes slot 2. The computer is
    // refused slot 1 (no file), 2 (the first player's) and 3, and gets 4.
    input_script s;
    s.idle(200).tap(PAD_DOWN).tap(BTN_B).idle(20000);
    lineup_run run(s, {2, 4});
    ASSERT_TRUE(run.stage.ready());
    bool picked = false;
    ASSERT_TRUE(run.stage.run([&] { picked = pick_duel_slots(); }));
    EXPECT_TRUE(picked);
    EXPECT_EQ(duel_player[0].slot, 2);
    EXPECT_EQ(duel_player[1].slot, 4);
    EXPECT_EQ(duel_player[1].firepower, 8);
    EXPECT_EQ(duel_player[1].defence, 40);
    EXPECT_EQ(duel_player[1].shield_unlocked, 1);
}

TEST(opponent_lineup, laden_with_one_slot_file_cannot_start_and_the_persons_x_leads_out)
{
    input_script s;
    s.idle(200).tap(PAD_DOWN).tap(BTN_B).idle(8000).tap(BTN_X).idle(2000);
    lineup_run run(s, {2});
    ASSERT_TRUE(run.stage.ready());
    bool picked = true;
    ASSERT_TRUE(run.stage.run([&] { picked = pick_duel_slots(); }));
    EXPECT_FALSE(picked);
    // Still on the second player's picker until X: the computer gave up after the fifth slot.
    EXPECT_GT(run.stage.platform.now(), 8000);
    EXPECT_EQ(duel_player[0].slot, 2);
}

// A fight on a fixture position: the computer's ship right against a wall,
// the other ship straight beyond it, standing still. `frames` frames are played.
struct wall_fixture {
    const char *name;
    int16_t arena;
    int computer_x, computer_y;
    int other_x, other_y;
};

const wall_fixture WALL_FIXTURES[] = {
    // Under the left pillar of arena 1, the other ship above it.
    {"a wall above", 1, 84, 72, 84, 16},
    // Right of the cross's upright, the other ship left of it.
    {"a wall on the left", 1, 168, 80, 120, 80},
};

TEST(opponent_fight, against_a_wall_it_neither_sticks_nor_shoots_into_it)
{
    for (opponent_level level : {OPPONENT_LEICHT, OPPONENT_MITTEL, OPPONENT_SCHWER}) {
        for (const wall_fixture &f : WALL_FIXTURES) {
            const std::string what = std::string(f.name) + ", " + opponent_level_name(level);
            duel_stage stage(input_script().idle(1 << 30));
            ASSERT_TRUE(stage.ready());
            stage.keep_shots = false;
            computer_opponent computer(SECOND_SEAT, level, 7);
            computer.run_starts();
            seat_backend seats(stage.platform, computer);
            apply_duel_preset(2);
            int nose_shots = 0, longest_stuck = 0, stuck = 0;
            bool left_start = false;
            ASSERT_TRUE(stage.run([&] {
                start_duel_fight(f.arena);
                duel.ships[1].x = f.computer_x;
                duel.ships[1].y = f.computer_y;
                duel.ships[0].x = f.other_x;
                duel.ships[0].y = f.other_y;
                platform_select(&seats);
                int fired_at = -10;
                for (int frame = 0; frame < 400 && !duel.ships[0].destroyed; frame++) {
                    const duel_ship before = duel.ships[1];
                    const int shots = stage.count_events("play_sample 72 "), hits = stage.count_events("play_sample 36 ");
                    duel_fight_frame();
                    const duel_ship &now = duel.ships[1];
                    if (stage.count_events("play_sample 72 ") > shots)
                        fired_at = frame;
                    // A shot gone in the frame it was fired or the next without hitting: it met a wall at once.
                    if (!now.shot_direction && frame - fired_at <= 1 && stage.count_events("play_sample 36 ") == hits) {
                        nose_shots++;
                        fired_at = -10;
                    }
                    stuck = now.moving && now.x == before.x && now.y == before.y ? stuck + 1 : 0;
                    longest_stuck = std::max(longest_stuck, stuck);
                    left_start = left_start || now.x != f.computer_x || now.y != f.computer_y;
                }
            })) << what;
            platform_select(&stage.platform);
            duel_fight_running = false;
            EXPECT_EQ(nose_shots, 0) << what;
            EXPECT_LT(longest_stuck, 12) << what;
            EXPECT_TRUE(left_start) << what;
        }
    }
}

// The other ship standing still in the open, in line with the computer's
// ship: ahead of its nose (it starts facing up) or behind it (it has to turn).
struct line_fixture {
    const char *name;
    int computer_x, computer_y;
    int other_x, other_y;
};

const line_fixture LINE_FIXTURES[] = {
    {"ahead", 40, 150, 40, 100},
    {"behind", 40, 100, 40, 150},
};

// Polls until the computer's first shot at a still ship in line, and whether it hit.
struct first_shot {
    int frame = -1;
    bool hit = false;
};

first_shot first_shot_at(opponent_level level, const line_fixture &f)
{
    first_shot out;
    duel_stage stage(input_script().idle(1 << 30));
    if (!stage.ready())
        return out;
    stage.keep_shots = false;
    computer_opponent computer(SECOND_SEAT, level, 7);
    computer.run_starts();
    seat_backend seats(stage.platform, computer);
    apply_duel_preset(2);
    stage.run([&] {
        start_duel_fight(1);
        duel.ships[1].x = f.computer_x;
        duel.ships[1].y = f.computer_y;
        duel.ships[0].x = f.other_x;
        duel.ships[0].y = f.other_y;
        platform_select(&seats);
        for (int frame = 0; frame < 120 && out.frame < 0; frame++) {
            const int shots = stage.count_events("play_sample 72 ");
            duel_fight_frame();
            if (stage.count_events("play_sample 72 ") > shots)
                out.frame = frame;
        }
        for (int frame = 0; frame < 60 && duel.ships[0].health == duel_player[0].defence; frame++)
            duel_fight_frame();
        out.hit = duel.ships[0].health < duel_player[0].defence;
    });
    platform_select(&stage.platform);
    duel_fight_running = false;
    return out;
}

TEST(opponent_fight, the_weaker_level_hesitates_longer_before_it_fires)
{
    for (const line_fixture &f : LINE_FIXTURES) {
        const first_shot leicht = first_shot_at(OPPONENT_LEICHT, f), mittel = first_shot_at(OPPONENT_MITTEL, f),
                         schwer = first_shot_at(OPPONENT_SCHWER, f);
        for (const first_shot &s : {leicht, mittel, schwer}) {
            EXPECT_GE(s.frame, 0) << f.name;
            EXPECT_TRUE(s.hit) << f.name;
        }
        EXPECT_LT(schwer.frame, mittel.frame) << f.name;
        EXPECT_LT(mittel.frame, leicht.frame) << f.name;
        // Nothing to wait for at schwer: it fires at the first poll, turning in the same frame.
        EXPECT_EQ(schwer.frame, 0) << f.name;
    }
    // leicht turns at one poll and fires at a later one; the others turn and fire at once.
    EXPECT_GT(first_shot_at(OPPONENT_LEICHT, LINE_FIXTURES[1]).frame, first_shot_at(OPPONENT_LEICHT, LINE_FIXTURES[0]).frame);
    EXPECT_EQ(first_shot_at(OPPONENT_MITTEL, LINE_FIXTURES[1]).frame, first_shot_at(OPPONENT_MITTEL, LINE_FIXTURES[0]).frame);
}

// Matches on a few seeds: who wins, whichever seat it has.
struct match_case {
    opponent_level a, b;   // b = OPPONENT_PERSON: the reference pilot
    int16_t arena;
    int preset;
    int a_seat;
    uint64_t a_seed = 11, b_seed = 12;
};

const match_case MATCHES[] = {
    {OPPONENT_SCHWER, OPPONENT_LEICHT, 1, 2, SECOND_SEAT},
    {OPPONENT_SCHWER, OPPONENT_MITTEL, 2, 3, SECOND_SEAT},
    {OPPONENT_MITTEL, OPPONENT_LEICHT, 1, 3, SECOND_SEAT},
    {OPPONENT_LEICHT, OPPONENT_PERSON, 1, 2, FIRST_SEAT},
    {OPPONENT_MITTEL, OPPONENT_PERSON, 2, 3, SECOND_SEAT},
    {OPPONENT_SCHWER, OPPONENT_PERSON, 3, 3, FIRST_SEAT},
    // mittel once flipped across the left edge and back for good, the two ships in each other's way.
    {OPPONENT_SCHWER, OPPONENT_MITTEL, 1, 2, FIRST_SEAT, 1000168, 1000175},
    // Both once sat for good near each other, out of each other's lines: mittel, long without a shot, waited where it could not shoot from.
    {OPPONENT_MITTEL, OPPONENT_LEICHT, 1, 2, FIRST_SEAT, 2000185, 2000192},
    // Going for a place to shoot from too soon, mittel once sat walled in below the pilot's row for good.
    {OPPONENT_MITTEL, OPPONENT_PERSON, 2, 2, FIRST_SEAT, 1000331, 1000338},
};

TEST(opponent_fight, the_stronger_level_wins_these_matches)
{
    scratch_folder folder;
    folder.add_game_files();
    for (const match_case &c : MATCHES) {
        const std::string what = std::string(opponent_level_name(c.a)) + " against " +
                                 (c.b == OPPONENT_PERSON ? "the pilot" : opponent_level_name(c.b)) + " on arena " +
                                 std::to_string(c.arena);
        computer_opponent a(c.a_seat, c.a, c.a_seed);
        std::unique_ptr<seat_input> b;
        if (c.b == OPPONENT_PERSON)
            b = std::make_unique<turning_pilot>(1 - c.a_seat);
        else
            b = std::make_unique<computer_opponent>(1 - c.a_seat, c.b, c.b_seed);
        match_outcome m = c.a_seat == FIRST_SEAT ? play_match(c.arena, c.preset, a, *b) : play_match(c.arena, c.preset, *b, a);
        ASSERT_TRUE(m.finished) << what;
        const int winner = m.wins[1] >= 5 ? SECOND_SEAT : FIRST_SEAT;
        EXPECT_EQ(winner, c.a_seat) << what << ": " << m.wins[0] << ":" << m.wins[1];
    }
}

// The game's globals as a new process has them (a replay is a new process).
void fresh_duel_state()
{
    fresh_game_state();
    duel_fight_running = false;
}

TEST(opponent_replay, a_match_against_the_computer_replays_exactly_without_it)
{
    // Title, "Mehrspieler", "Level 2", "Techno"; the first player flies a little and fires; then "Ende".
    input_script s = through_title();
    s.tap(PAD_DOWN).tap(BTN_B).idle(300).tap(PAD_DOWN).tap(BTN_B).idle(300).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B);
    s.hold(PAD_DOWN | BTN_L, 1500).hold(PAD_RIGHT | BTN_L, 1500).idle(150000);
    s.tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(2000);

    replay_record record;
    run_summary live;
    int32_t live_wins[2];
    {
        game_run run(s);
        fresh_duel_state();
        computer_opponent computer(SECOND_SEAT, OPPONENT_SCHWER, 99);
        seat_backend seats(run.platform, computer);
        recording_backend recorder(seats, 4242);
        recorder.record.game_version = "test";
        take_slot_files(recorder.record);
        forget_run();
        recorder.after_poll = observe_run;
        recorder.before_stop = [&] {
            live = summarise_run(recorder.frames(), recorder.where().poll);
            recorder.finish(live);
        };
        platform_select(&recorder);
        run.run();
        record = recorder.record;
        live_wins[0] = duel.wins[0];
        live_wins[1] = duel.wins[1];
        platform_select(nullptr);
    }
    // The computer won the match the first player hardly played, and the run reached "Ende".
    EXPECT_EQ(live_wins[1], 5);
    EXPECT_EQ(record.ending, replay_ending::FINISHED);

    headless_replay again(record);
    fresh_duel_state();
    const replay_outcome replayed = again.play();
    EXPECT_TRUE(replayed.complete) << "went its own way in second " << replayed.wrong_second << " of "
                                   << record.seconds.size();
    EXPECT_EQ(replayed.summary.digest, live.digest);
    EXPECT_EQ(duel.wins[1], live_wins[1]);
}

} // namespace
