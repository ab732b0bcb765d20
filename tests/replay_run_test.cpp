// Whole runs of the game recorded headless and played back: the replay ends
// in the state the recording did, from the slot files the recording started
// from, with the duel's energy ticks where they ran. And the program itself
// (--replay FILE --fast) on bad files and on a replay that does not match.

#include "harness.h"
#include "duel/fight.h"
#include "duel/match.h"
#include "duel/weapons.h"
#include "replay/replay.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "replay/replay_run.h"
#include "replay/run_digest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct recorded_run {
    replay_record record;
    run_summary summary;
};

// A slot file's 18 bytes: score, mission to play next, firepower, defence, difficulty, shield, laser.
std::string slot_bytes(int32_t score, int32_t next_mission)
{
    std::string b(18, '\0');
    for (int i = 0; i < 4; i++) {
        b[i] = static_cast<char>(score >> (8 * i));
        b[4 + i] = static_cast<char>(next_mission >> (8 * i));
    }
    b[8] = 10;
    b[10] = 50;
    b[12] = 1;
    return b;
}

// The game's globals as a new process has them: a recording is played back by
// a new process, and these tests run one game after another in one.
void fresh_game_state()
{
    profile = {0, 1, 0, 0, 0, 0, 0};
    current_slot = 1;
    duel_player[0] = duel_player[1] = duel_player_record{};
    wins[0] = wins[1] = 0;
    duel_ships[0] = duel_ships[1] = duel_ship{};
    for (int p = 0; p < 2; p++) {
        shield_active[p] = 0;
        shield_energy[p] = 0;
        laser_energy[p] = 0;
        laser_direction[p] = 0;
    }
    menu_choice = 0;
    arena = 0;
    palette_cycling = 0;
    cycle_frame_counter = 0;
    for (int &channel : cycle_channels)
        channel = 0;
    cycle_direction = 0;
    for (RGB &c : work_palette)
        c = RGB{0, 0, 0, 0};
}

// Records a headless run of the whole program; `slot1` is written first when given.
recorded_run record_headless(input_script script, const std::string &slot1 = "")
{
    recorded_run out;
    game_run run(std::move(script));
    if (!slot1.empty())
        std::ofstream("slot1.dat", std::ios::binary) << slot1;
    fresh_game_state();
    recording_backend recorder(run.platform, 4242);
    unsigned next_seed = 1000;
    recorder.draw_seed = [&] { return next_seed++; };
    take_slot_files(recorder.record);
    recorder.record.game_version = "test";
    forget_run();
    recorder.after_poll = observe_run;
    recorder.before_stop = [&] {
        out.summary = summarise_run(recorder.frames(), recorder.where().poll);
        recorder.finish(out.summary.digest);
    };
    platform_select(&recorder);
    run.run();
    out.record = recorder.record;
    return out;
}

// Replays a recording headless in a folder of its own, from its slot files.
run_summary replay_headless(const replay_record &record, bool *reached_end = nullptr)
{
    input_script endless;
    endless.idle(INT_MAX);
    game_run run(endless);
    EXPECT_TRUE(write_slot_files(record));
    fresh_game_state();
    replaying_backend replayer(run.platform, record);
    run_summary summary;
    forget_run();
    replayer.after_poll = observe_run;
    replayer.before_stop = [&] { summary = summarise_run(replayer.frames(), replayer.where().poll); };
    platform_select(&replayer);
    run.run();
    if (reached_end)
        *reached_end = replayer.reached_end() && !replayer.ran_past_end();
    return summary;
}

// Main menu to "Ende": two downs and B.
input_script &to_ende(input_script &s)
{
    return s.idle(300).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(2000);
}

// A new game on "Slot 1" ("Leicht"), flown left and right with shots, left with R.
input_script campaign_script()
{
    input_script s = through_title();
    s.tap(BTN_B).idle(300).tap(BTN_B).idle(300).tap(BTN_B).idle(500);
    s.hold(PAD_LEFT | BTN_B, 1500).hold(PAD_RIGHT, 900).hold(BTN_B, 2500).idle(400).tap(BTN_R, 100);
    return to_ende(s);
}

// A "Techno" duel on "Level 1": both ships move, both shields and lasers are used once charged.
input_script techno_duel_script()
{
    input_script s = through_title();
    s.tap(PAD_DOWN).tap(BTN_B).idle(300).tap(BTN_B).idle(300).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(300);
    s.hold(PAD_DOWN, 700).hold(BTN_Y, 500).hold(PAD_RIGHT | BTN_A, 400).idle(16500);
    s.hold(0, 200, {KEY_DEL, KEY_1}).idle(300).hold(0, 300, {KEY_RSHIFT, KEY_2}).hold(PAD_UP | BTN_X, 600);
    s.idle(1500).hold(BTN_B | BTN_X | BTN_Y | BTN_A, 400);
    return to_ende(s);
}

TEST(replay_headless, a_campaign_run_replays_to_the_state_it_ended_in)
{
    recorded_run live = record_headless(campaign_script());
    EXPECT_EQ(live.record.ending, replay_ending::FINISHED);
    EXPECT_EQ(live.record.seeds.size(), 1u);      // the campaign's start
    EXPECT_TRUE(live.summary.flew);
    EXPECT_EQ(live.summary.mission, 1);
    EXPECT_FALSE(live.record.slot_present[0]);
    bool complete = false;
    run_summary again = replay_headless(live.record, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(again.line(), live.summary.line());

    // Another seed, and the same inputs fly another mission.
    replay_record reseeded = live.record;
    reseeded.seeds[0]++;
    EXPECT_NE(replay_headless(reseeded).digest, live.summary.digest);
    // One poll's controls changed, and it is another run.
    replay_record nudged = live.record;
    ASSERT_GT(nudged.inputs.size(), 12u);
    nudged.inputs[12].input ^= PAD_LEFT;
    EXPECT_NE(replay_headless(nudged).digest, live.summary.digest);
}

TEST(replay_headless, a_replay_starts_from_the_slot_files_the_recording_did)
{
    // Slot 1 holds a game at mission 3 with 777 points: "Slot 1" plays it on.
    recorded_run live = record_headless(campaign_script(), slot_bytes(777, 3));
    ASSERT_TRUE(live.record.slot_present[0]);
    EXPECT_EQ(live.summary.mission, 3);
    EXPECT_GE(live.summary.score, 777);
    run_summary again = replay_headless(live.record);
    EXPECT_EQ(again.line(), live.summary.line());
}

TEST(replay_headless, a_duel_replays_with_its_energy_ticks_where_they_ran)
{
    recorded_run live = record_headless(techno_duel_script());
    // About twenty seconds of fight, a tick a second.
    EXPECT_GE(live.record.ticks.size(), 18u);
    EXPECT_FALSE(live.summary.flew);
    bool weapons_key_held = false;
    for (const replay_input_run &run : live.record.inputs)
        weapons_key_held |= (run.input >> REPLAY_KEY_BIT_FIRST) != 0;
    EXPECT_TRUE(weapons_key_held);
    run_summary again = replay_headless(live.record);
    EXPECT_EQ(again.line(), live.summary.line());

    // Without its ticks the weapons never charge: another end.
    replay_record no_ticks = live.record;
    no_ticks.ticks.clear();
    EXPECT_NE(replay_headless(no_ticks).digest, live.summary.digest);
}

TEST(replay_headless, a_run_left_in_the_middle_replays_to_the_call_it_was_left_at)
{
    // The script runs out in the mission: the back end leaves the run from there.
    input_script s = through_title();
    s.tap(BTN_B).idle(300).tap(BTN_B).idle(300).tap(BTN_B).idle(500).hold(PAD_LEFT | BTN_B, 1777);
    recorded_run live = record_headless(s);
    EXPECT_EQ(live.record.ending, replay_ending::LEFT);
    bool complete = false;
    run_summary again = replay_headless(live.record, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(again.line(), live.summary.line());
}

// ---- the program

struct program_result {
    int status;
    std::string out, err;
};

std::string read_all(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Runs veltrano with `arguments` in the current folder, without a display,
// its temporary folders in ./tmp.
program_result run_program(const std::string &arguments)
{
    fs::create_directory("tmp");
    std::string command = "env -u DISPLAY TMPDIR=\"$PWD/tmp\" " + std::string(VELTRANO_EXECUTABLE) + " " + arguments +
                          " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    program_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_all("out.txt"), read_all("err.txt")};
    fs::remove("out.txt");
    fs::remove("err.txt");
    return r;
}

// What the current folder holds, in order, but for the temporary folders' place (which must be empty).
std::string folder_contents()
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(fs::current_path()))
        if (entry.path().filename() != "tmp")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string &name : names)
        all += name + " ";
    EXPECT_TRUE(fs::is_empty("tmp")) << "a temporary folder was left behind";
    return all;
}

struct bad_file {
    const char *name;
    std::function<std::string(const std::string &good)> bytes;
    const char *fault;
};

const bad_file BAD_FILES[] = {
    {"short.vrp", [](const std::string &g) { return g.substr(0, g.size() / 2); }, "cut short"},
    {"log.vrp", [](const std::string &) { return std::string("Program started----\n"); }, "not a Veltrano recording"},
    {"v3.vrp", [](const std::string &g) { return g.substr(0, 8) + '\x03' + g.substr(9); },
     "recorded in format version 3, this game reads version 2"},
    {"slot.vrp", [](const std::string &g) { return g.substr(0, 19) + '\x30' + g.substr(20); },
     "an impossible length of slot 1 (48 bytes)"},
};

TEST(replay_program, a_bad_file_is_one_line_and_status_1_and_touches_nothing)
{
    // A good recording to spoil: the version "test", four bytes long, puts slot 1's length at 19.
    input_script menu_and_ende = through_title();
    recorded_run live = record_headless(to_ende(menu_and_ende));
    const std::string good = encode_replay(live.record);
    scratch_folder here;
    for (const bad_file &bad : BAD_FILES) {
        std::ofstream(bad.name, std::ios::binary) << bad.bytes(good);
        program_result r = run_program(std::string("--replay ") + bad.name + " --fast");
        EXPECT_EQ(r.status, 1) << bad.name;
        EXPECT_EQ(r.out, "") << bad.name;
        EXPECT_EQ(r.err, std::string("veltrano: ") + bad.name + ": " + bad.fault + "\n");
        fs::remove(bad.name);
        EXPECT_EQ(folder_contents(), "") << bad.name;
    }
    program_result missing = run_program("--replay none.vrp --fast");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "veltrano: none.vrp: cannot be read: No such file or directory\n");
}

TEST(replay_program, a_replay_that_does_not_match_says_so_with_status_1)
{
    recorded_run live = record_headless(campaign_script(), slot_bytes(50, 2));
    scratch_folder here;
    here.add_game_files();
    // The player's own slot 1 differs from the recording's: the replay must not read it.
    std::ofstream("slot1.dat", std::ios::binary) << slot_bytes(9, 4);
    std::ofstream("run.vrp", std::ios::binary) << encode_replay(live.record);
    const std::string expected = live.summary.line();

    program_result r = run_program("--replay run.vrp --fast");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected + " matches the recording\n");
    EXPECT_EQ(r.err, "");

    replay_record wrong = live.record;
    wrong.digest ^= 1;
    std::ofstream("wrong.vrp", std::ios::binary) << encode_replay(wrong);
    r = run_program("--replay wrong.vrp --fast");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected + " differs from the recording\n");
    EXPECT_EQ(r.err, "veltrano: wrong.vrp: the replay ends in digest " + digest_text(live.summary.digest) +
                         ", the recording in " + digest_text(wrong.digest) + "\n");

    // Polls added after "Ende": the game ends before the recording does.
    replay_record longer = live.record;
    longer.add_poll(0);
    longer.end = {longer.end.poll + 1, 0};
    std::ofstream("longer.vrp", std::ios::binary) << encode_replay(longer);
    r = run_program("--replay longer.vrp --fast");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected + " differs from the recording\n");
    EXPECT_EQ(r.err, "veltrano: longer.vrp: the replay ends after " + std::to_string(live.record.end.poll) +
                         " polls, the recording after " + std::to_string(longer.end.poll) + "\n");

    EXPECT_EQ(here.read("slot1.dat"), slot_bytes(9, 4));
    EXPECT_EQ(folder_contents(), "longer.vrp run.vrp slot1.dat tbild.pcx veltrano.dat wrong.vrp ");
}

} // namespace
