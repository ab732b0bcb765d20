// Whole runs of the game recorded headless and played back: the replay ends
// in the state the recording did, from the slot files the recording started
// from, with the duel's energy ticks where they ran; runs that use every
// control compared with the live run poll for poll. And the program itself
// (--replay FILE --fast) on bad files and on a replay that does not match.

#include "harness.h"
#include "headless_replay.h"
#include "campaign/campaign.h"
#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "replay/replay.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "replay/replay_run.h"
#include "replay/replay_viewer.h"
#include "replay/run_digest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iterator>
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

// Records a headless run of the whole program, as the program does (this
// game's version, the datafile's digest); `slot1` is written first when
// given. `streamed` gets the bytes as the recorder streams them.
recorded_run record_headless(input_script script, const std::string &slot1 = "", std::string *streamed = nullptr,
                             std::function<void(const recording_backend &, const platform_event &)> on_call = nullptr)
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
    recorder.record.game_version = VELTRANO_GAME_VERSION;
    EXPECT_TRUE(file_digest("veltrano.dat", recorder.record.datafile_digest));
    if (streamed)
        recorder.stream = [streamed](const std::string &bytes) { *streamed += bytes; };
    recorder.write_header();
    if (on_call)
        run.platform.on_event = [&](const platform_event &event) { on_call(recorder, event); };
    forget_run();
    recorder.after_poll = observe_run;
    recorder.before_stop = [&] {
        out.summary = summarise_run(recorder.frames(), recorder.where().poll);
        recorder.finish(out.summary);
    };
    platform_select(&recorder);
    run.run();
    out.record = recorder.record;
    return out;
}

// Replays a recording headless in a folder of its own, from its slot files.
replay_outcome replay_headless_outcome(const replay_record &record)
{
    return headless_replay(record).play();
}

run_summary replay_headless(const replay_record &record, bool *reached_end = nullptr)
{
    replay_outcome out = replay_headless_outcome(record);
    if (reached_end)
        *reached_end = out.complete && out.wrong_second == 0;
    return out.summary;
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
        weapons_key_held |= (run.input & WEAPON_KEY_MASK) != 0;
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

TEST(replay_headless, a_run_streams_its_recording_and_a_cut_one_replays_to_its_last_second)
{
    std::string streamed;
    recorded_run live = record_headless(campaign_script(), "", &streamed);
    ASSERT_GT(live.record.seconds.size(), 20u);
    replay_record read;
    std::string fault;
    ASSERT_TRUE(decode_replay(streamed, read, fault)) << fault;
    EXPECT_EQ(read.ending, replay_ending::FINISHED);
    EXPECT_EQ(read.seeds, live.record.seeds);
    EXPECT_EQ(read.total_polls(), live.record.total_polls());
    EXPECT_EQ(read.seconds.size(), live.record.seconds.size());
    EXPECT_TRUE(read.end == live.record.end);
    EXPECT_EQ(read.digest, live.summary.digest);
    EXPECT_EQ(read.result + " digest " + digest_text(read.digest), live.summary.line());

    // The game killed in its 21st second: the file stops inside that second's piece.
    replay_writer writer;
    size_t length = writer.header(live.record).size();
    for (size_t i = 0; i < 20; i++)
        length += writer.second(live.record, i).size();
    replay_record cut;
    ASSERT_TRUE(decode_replay(streamed.substr(0, length + 3), cut, fault)) << fault;
    EXPECT_EQ(cut.ending, replay_ending::CUT);
    ASSERT_EQ(cut.seconds.size(), 20u);
    replay_outcome again = replay_headless_outcome(cut);
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.wrong_second, 0u);
}

struct duel_damage {
    const char *what;
    // Spoils the recording; gives the first place it changed.
    std::function<replay_position(replay_record &)> spoil;
};

const duel_damage DUEL_DAMAGE[] = {
    {"an extra tick", [](replay_record &r) { r.ticks.insert(r.ticks.begin() + 3, r.ticks[3]); return r.ticks[3]; }},
    {"a tick lost", [](replay_record &r) { replay_position at = r.ticks[4]; r.ticks.erase(r.ticks.begin() + 4); return at; }},
    {"every tick a second late",
     [](replay_record &r) {
         replay_position first = r.ticks[0];
         for (replay_position &tick : r.ticks)
             tick.poll += 60;
         return first;
     }},
};

TEST(replay_headless, a_damaged_duel_goes_its_own_way_in_the_first_second_after_the_damage)
{
    recorded_run live = record_headless(techno_duel_script());
    ASSERT_GE(live.record.ticks.size(), 18u);
    for (const duel_damage &damage : DUEL_DAMAGE) {
        replay_record damaged = live.record;
        const replay_position at = damage.spoil(damaged);
        // A tick runs after its call; a second is taken before its call.
        size_t expected = 1;
        while (expected <= live.record.seconds.size() && !(at < live.record.seconds[expected - 1].at))
            expected++;
        replay_outcome out = replay_headless_outcome(damaged);
        EXPECT_FALSE(out.complete) << damage.what;
        EXPECT_EQ(out.wrong_second, expected) << damage.what;
    }
}

TEST(replay_headless, the_window_icon_is_passed_on)
{
    struct icon_watch : headless_platform {
        using headless_platform::headless_platform;
        BITMAP *icon = nullptr;
        void set_window_icon(BITMAP *ship, const RGB *) override { icon = ship; }
    };
    static int marker;
    BITMAP *ship = reinterpret_cast<BITMAP *>(&marker);   // only compared, never drawn
    icon_watch recorded{input_script{}}, replayed{input_script{}};
    recording_backend recorder(recorded, 1);
    recorder.set_window_icon(ship, nullptr);
    EXPECT_EQ(recorded.icon, ship);
    replay_record none;
    replaying_backend replayer(replayed, none);
    replayer.set_window_icon(ship, nullptr);
    EXPECT_EQ(replayed.icon, ship);
}

// The game's calls to the back end, as a recording counts them, in a
// campaign mission and a duel: where each logged call falls.
TEST(replay_calls, the_game_calls_as_its_layout_says)
{
    // The fingerprint of each calls layout (REPLAY_CALLS_LAYOUT numbers from 1).
    // When the game's calls change, old recordings no longer replay: raise
    // REPLAY_CALLS_LAYOUT and add the new fingerprint here.
    const uint64_t LAYOUT_FINGERPRINTS[] = {0x8889c8dd4ff709a5ull};
    uint64_t fingerprint = 0xcbf29ce484222325ull;
    auto mix = [&](uint64_t value) {
        for (int i = 0; i < 8; i++) {
            fingerprint ^= (value >> (8 * i)) & 0xff;
            fingerprint *= 0x100000001b3ull;
        }
    };
    auto watch = [&](const recording_backend &recorder, const platform_event &event) {
        mix(recorder.where().poll);
        mix(recorder.where().call);
        mix(bytes_digest(event.text.substr(0, event.text.find(' '))));
    };
    record_headless(campaign_script(), "", nullptr, watch);
    record_headless(techno_duel_script(), "", nullptr, watch);
    ASSERT_GE(REPLAY_CALLS_LAYOUT, 1u);
    ASSERT_LE(REPLAY_CALLS_LAYOUT, std::size(LAYOUT_FINGERPRINTS));
    EXPECT_EQ(digest_text(fingerprint), digest_text(LAYOUT_FINGERPRINTS[REPLAY_CALLS_LAYOUT - 1]))
        << "the game calls the back end otherwise than calls layout " << REPLAY_CALLS_LAYOUT << " says";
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
// its temporary folders in ./tmp; `before` is said to the shell first. A
// program that hangs (reading a pipe) is ended after a minute.
program_result run_program(const std::string &arguments, const std::string &before = "")
{
    fs::create_directory("tmp");
    std::string command = before + "timeout 60 env -u DISPLAY TMPDIR=\"$PWD/tmp\" " + std::string(VELTRANO_EXECUTABLE) + " " + arguments +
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
    std::function<std::string(replay_record good)> bytes;
    const char *fault;
};

const bad_file BAD_FILES[] = {
    {"short.vrp", [](replay_record g) { return encode_replay(g).substr(0, 30); }, "cut short"},
    {"log.vrp", [](replay_record) { return std::string("Program started----\n"); }, "not a Veltrano recording"},
    {"zeros.vrp", [](replay_record) { return std::string(4096, '\0'); }, "not a Veltrano recording"},
    {"v1.vrp", [](replay_record g) { std::string b = encode_replay(g); b[8] = 1; return b; },
     "recorded in format version 1, this game reads version 2"},
    {"later.vrp", [](replay_record g) { g.game_version = "9.9.9"; return encode_replay(g); },
     "recorded by veltrano 9.9.9, this is veltrano " VELTRANO_GAME_VERSION " (--force plays it all the same)"},
    {"calls.vrp", [](replay_record g) { g.calls_layout++; return encode_replay(g); },
     "recorded by a game that counts its calls in layout 2, this one counts them in layout 1: it cannot be replayed"},
};

TEST(replay_program, a_bad_file_is_one_line_and_status_1_and_touches_nothing)
{
    input_script menu_and_ende = through_title();
    recorded_run live = record_headless(to_ende(menu_and_ende));
    scratch_folder here;
    for (const bad_file &bad : BAD_FILES) {
        std::ofstream(bad.name, std::ios::binary) << bad.bytes(live.record);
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

struct bad_path {
    const char *path;
    std::function<void()> make;
    const char *fault;
};

const bad_path BAD_PATHS[] = {
    {"somedir", [] { fs::create_directory("somedir"); }, "a folder, not a recording"},
    {"/dev/zero", [] {}, "not a regular file, so not a recording"},
    {"fifo.vrp", [] { ASSERT_EQ(mkfifo("fifo.vrp", 0600), 0); }, "not a regular file, so not a recording"},
    // A recording's magic and then more than a day of play could fill (a file with a hole: no disk taken).
    {"huge.vrp",
     [] {
         std::ofstream("huge.vrp", std::ios::binary) << std::string(REPLAY_MAGIC, sizeof REPLAY_MAGIC);
         fs::resize_file("huge.vrp", 200u << 20);
     },
     "larger than a day of play (16777217 bytes)"},
};

TEST(replay_program, what_is_no_recording_file_is_refused_before_it_is_read)
{
    scratch_folder here;
    for (const bad_path &bad : BAD_PATHS) {
        bad.make();
        for (const char *mode : {"--replay", "--replay-info"}) {
            std::string arguments = std::string(mode) + " " + bad.path + (std::string(mode) == "--replay" ? " --fast" : "");
            program_result r = run_program(arguments);
            EXPECT_EQ(r.status, 1) << arguments;
            EXPECT_EQ(r.out, "") << arguments;
            EXPECT_EQ(r.err, std::string("veltrano: ") + bad.path + ": " + bad.fault + "\n") << arguments;
        }
        if (bad.path[0] != '/')
            fs::remove(bad.path);
        EXPECT_EQ(folder_contents(), "") << bad.path;
    }
}

TEST(replay_program, a_large_file_that_is_no_recording_is_not_read_whole)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit below";
#endif
    scratch_folder here;
    std::ofstream("zeros.vrp", std::ios::binary);
    fs::resize_file("zeros.vrp", std::uintmax_t(1) << 30);   // a hole: no disk taken
    // 150 MB of address space (and the emulator's own, where one runs the
    // program): the program fits, the file read whole would not.
#ifdef VELTRANO_EMULATED
    const std::string limit = "ulimit -v 450000; ";
#else
    const std::string limit = "ulimit -v 150000; ";
#endif
    for (const char *mode : {"--replay zeros.vrp --fast", "--replay-info zeros.vrp"}) {
        program_result r = run_program(mode, limit);
        EXPECT_EQ(r.status, 1) << mode;
        EXPECT_EQ(r.err, "veltrano: zeros.vrp: not a Veltrano recording\n") << mode;
    }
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
    longer.end.poll++;
    std::ofstream("longer.vrp", std::ios::binary) << encode_replay(longer);
    r = run_program("--replay longer.vrp --fast");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected + " differs from the recording\n");
    EXPECT_EQ(r.err, "veltrano: longer.vrp: the replay ends after " + std::to_string(live.record.end.poll) +
                         " polls, the recording after " + std::to_string(longer.end.poll) + "\n");

    // One bit of the ending flipped: the recording says the run was left where
    // the game stops by itself, in its shutdown, where nothing can leave it.
    replay_record flipped = live.record;
    flipped.ending = replay_ending::LEFT;
    std::ofstream("flipped.vrp", std::ios::binary) << encode_replay(flipped);
    r = run_program("--replay flipped.vrp --fast");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected + " differs from the recording\n");
    EXPECT_EQ(r.err, "veltrano: flipped.vrp: the recording says the run was left at call " +
                         std::to_string(flipped.end.call) + " after poll " + std::to_string(flipped.end.poll) +
                         ", where the game ended by itself\n");

    // A digest to check that is not the one the replay ends in.
    std::string other = digest_text(live.summary.digest ^ 0x10);
    r = run_program("--replay run.vrp --fast --check " + other);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expected + " differs from the digest checked\n");
    EXPECT_EQ(r.err, "veltrano: run.vrp: the replay ends in digest " + digest_text(live.summary.digest) + ", not " +
                         other + "\n");

    // Killed in its 21st second: the replay matches up to its 20th and says it was cut short.
    ASSERT_GT(live.record.seconds.size(), 21u);
    replay_writer writer;
    std::string cut = writer.header(live.record);
    for (size_t i = 0; i < 20; i++)
        cut += writer.second(live.record, i);
    cut += writer.second(live.record, 20).substr(0, 3);
    std::ofstream("cut.vrp", std::ios::binary) << cut;
    r = run_program("--replay cut.vrp --fast");
    EXPECT_EQ(r.status, 1);
    const std::string cut_verdict = " matches the recording up to where it was cut short\n";
    EXPECT_TRUE(r.out.size() > cut_verdict.size() &&
                r.out.compare(r.out.size() - cut_verdict.size(), cut_verdict.size(), cut_verdict) == 0)
        << r.out;
    EXPECT_EQ(r.err, "veltrano: cut.vrp: the recording was cut short after second 20 (0:20): the run that made it "
                     "did not end\n");

    // Recorded with another datafile, or by another version: refused, unless forced.
    replay_record datafile = live.record;
    datafile.datafile_digest ^= 1;
    std::ofstream("datafile.vrp", std::ios::binary) << encode_replay(datafile);
    r = run_program("--replay datafile.vrp --fast");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "veltrano: datafile.vrp: recorded with another veltrano.dat (--force plays it all the same)\n");
    replay_record later = live.record;
    later.game_version = "9.9.9";
    std::ofstream("later.vrp", std::ios::binary) << encode_replay(later);
    for (const char *forced : {"datafile.vrp", "later.vrp"}) {
        r = run_program(std::string("--replay ") + forced + " --fast --force");
        EXPECT_EQ(r.status, 0) << forced << ": " << r.err;
        EXPECT_EQ(r.out, expected + " matches the recording\n") << forced;
    }

    EXPECT_EQ(here.read("slot1.dat"), slot_bytes(9, 4));
    EXPECT_EQ(folder_contents(), "cut.vrp datafile.vrp flipped.vrp later.vrp longer.vrp run.vrp slot1.dat tbild.pcx "
                                 "veltrano.dat wrong.vrp ");
}

TEST(replay_program, replay_info_tells_what_a_recording_holds_without_playing_it)
{
    recorded_run campaign = record_headless(campaign_script(), slot_bytes(50, 2));
    recorded_run duel = record_headless(techno_duel_script());
    scratch_folder here;
    std::ofstream("campaign.vrp", std::ios::binary) << encode_replay(campaign.record);
    std::ofstream("duel.vrp", std::ios::binary) << encode_replay(duel.record);
    replay_record cut = duel.record;
    cut.seconds.resize(12);
    cut.ending = replay_ending::CUT;
    std::ofstream("cut.vrp", std::ios::binary) << encode_replay(cut);

    const replay_record &c = campaign.record;
    program_result r = run_program("--replay-info campaign.vrp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    char length[160];
    std::snprintf(length, sizeof length, "length:  %zu:%02zu (%zu seconds of play, %llu polls, %llu frames)\n",
                  c.seconds.size() / 60, c.seconds.size() % 60, c.seconds.size(),
                  static_cast<unsigned long long>(c.total_polls()), static_cast<unsigned long long>(c.frames));
    EXPECT_EQ(r.out, std::string("campaign.vrp: a recording of veltrano " VELTRANO_GAME_VERSION
                                 " (format 2, calls layout 1)\n"
                                 "played:  campaign\n") +
                         length +
                         "seed:    4242\n"
                         "slots:   slot1.dat\n"
                         "ended:   by itself (\"Ende\")\n"
                         "result:  " + campaign.summary.line() + "\n");

    r = run_program("--replay-info duel.vrp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nplayed:  duel\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nresult:  " + duel.summary.line() + "\n"), std::string::npos) << r.out;

    r = run_program("--replay-info cut.vrp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nlength:  0:12 (12 seconds of play, "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nended:   cut short: the run that made it did not end\n"), std::string::npos) << r.out;
    EXPECT_EQ(folder_contents(), "campaign.vrp cut.vrp duel.vrp ");
}

struct stopping_signal {
    int sig;
    const char *name;
};

TEST(replay_program, a_signal_stops_a_fast_replay_with_one_line_and_no_folder_left)
{
    // Ten minutes in the main menu: a replay of some seconds even as fast as it goes.
    input_script s = through_title();
    s.idle(10 * 60 * 1000);
    recorded_run live = record_headless(to_ende(s));
    scratch_folder here;
    here.add_game_files();
    std::ofstream("long.vrp", std::ios::binary) << encode_replay(live.record);
    for (const stopping_signal &stop : {stopping_signal{SIGINT, "SIGINT"}, stopping_signal{SIGTERM, "SIGTERM"}}) {
        // Job control on, so that the replay in the background takes Ctrl+C's signal as from a terminal.
        std::string script = "set -m; env -u DISPLAY TMPDIR=\"$PWD/tmp\" " + std::string(VELTRANO_EXECUTABLE) +
                             " --replay long.vrp --fast >out.txt 2>err.txt & sleep 1; kill -" +
                             std::to_string(stop.sig) + " $!; wait $!";
        fs::create_directory("tmp");
        int raw = std::system(("bash -c '" + script + "' 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 128 + stop.sig) << stop.name;
        EXPECT_EQ(read_all("out.txt"), "") << stop.name;
        // One line, and the replay stopped where the signal came, not at its end.
        const std::string line = read_all("err.txt");
        const std::string start = std::string("veltrano: long.vrp: the replay was stopped by ") + stop.name + " in second ";
        EXPECT_EQ(line.substr(0, start.size()), start) << line;
        unsigned second = 0, seconds = 0;
        EXPECT_EQ(std::sscanf(line.c_str() + std::min(start.size(), line.size()), "%u of %u\n", &second, &seconds), 2) << line;
        EXPECT_EQ(seconds, live.record.seconds.size()) << line;
        EXPECT_LT(second, seconds) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        fs::remove("out.txt");
        fs::remove("err.txt");
        EXPECT_EQ(folder_contents(), "long.vrp tbild.pcx veltrano.dat ") << stop.name;
    }
}

TEST(record_program, a_file_that_is_not_a_regular_file_is_refused_and_a_failed_start_keeps_the_old_one)
{
    scratch_folder here;
    here.add_game_files();
    fs::create_directory("somedir");
    for (const char *target : {"somedir", "/dev/null"}) {
        program_result r = run_program(std::string("--record ") + target);
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_EQ(r.out, "") << target;
        EXPECT_EQ(r.err, std::string("veltrano: ") + target + ": not a regular file, so no recording is written there\n");
    }
    program_result r = run_program("--record nofolder/run.vrp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "veltrano: nofolder/run.vrp: cannot be written: No such file or directory\n");
    // Without a display the game cannot start: the recording it had is kept as it was.
    std::ofstream("old.vrp", std::ios::binary) << "the recording of an earlier run";
    r = run_program("--record old.vrp");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(here.read("old.vrp"), "the recording of an earlier run");
    fs::remove("log.txt");
    EXPECT_EQ(folder_contents(), "old.vrp somedir tbild.pcx veltrano.dat ");
}

} // namespace

namespace {

// The game's state at one poll, once joystick 0 holds its input: the controls
// it shows, the duel's ships, weapons and wins, the cursor and the frames.
std::string state_at_poll(long frames)
{
    std::ostringstream s;
    s << "controls " << input_word::of_joystick(joy[0]).bits << " frames " << frames << " cursor " << menu_choice;
    for (int p = 0; p < 2; p++) {
        const duel_ship &ship = duel.ships[p];
        s << " | ship " << ship.x << "," << ship.y << " facing " << ship.facing << " moving " << ship.moving
          << " health " << ship.health << " shot " << ship.shot_direction << "@" << ship.shot_x << ","
          << ship.shot_y << " destroyed " << ship.destroyed << " shield " << duel.shield_active[p].get() << "/"
          << duel.shield_energy[p].get() << " laser " << duel.laser_energy[p].get() << " wins " << duel.wins[p];
    }
    // In a campaign: its tick, the ship, its shot, the enemies and the score.
    if (const campaign_state *c = campaign_in_play) {
        s << " | mission tick " << c->tick << " ship " << c->ship_x << " health " << c->health << " shot "
          << c->shot_active << "@" << c->shot_x << "," << c->shot_y << " enemies " << c->enemy_count;
        for (int i = 0; i < c->enemy_count && i < MAX_ENEMIES; i++)
            s << " " << c->enemies[i].kind << "@" << c->enemies[i].x << "," << c->enemies[i].y;
        s << " score " << profile.score;
    }
    return s.str();
}

// The plain game on the headless back end, with nothing recorded: the
// state at every poll, its seeds drawn as the recorder draws them.
class watching_backend : public counting_backend {
public:
    explicit watching_backend(platform_backend &wrapped) : counting_backend(wrapped) { std::srand(4242); }
    void poll_joystick() override
    {
        game_call(
            [&] {
                inner.poll_joystick();
                if (after_poll)
                    after_poll();
            },
            true);
    }
    bool key_down(int scancode) override
    {
        bool down = false;
        game_call([&] { down = inner.key_down(scancode); });
        return down;
    }
    void install_int(void (*callback)(), int ms) override { game_call([&] { inner.install_int(callback, ms); }); }
    void remove_int(void (*callback)()) override { game_call([&] { inner.remove_int(callback); }); }
    void seed_random() override { game_call([&] { std::srand(next_seed++); }); }

private:
    unsigned next_seed = 1000;
};

// A "Techno" duel on "Level 1" that uses every control: the first ship on
// the pad's four directions and L, the second on Y, X, A, B and R, the stick
// click, each player's shield and laser key alone once both are charged, the
// quit chord; then "Ende".
input_script every_control_duel_script()
{
    input_script s = through_title();
    s.tap(PAD_DOWN).tap(BTN_B).idle(300).tap(BTN_B).idle(300).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(300);
    s.hold(PAD_DOWN, 300).hold(PAD_UP, 200).hold(PAD_RIGHT, 300).hold(PAD_LEFT, 200).hold(BTN_L, 400);
    s.hold(BTN_Y, 300).hold(BTN_X, 200).hold(BTN_B, 200).hold(BTN_A, 300).hold(BTN_R, 400);
    s.hold(BTN_CLICK, 300).idle(14500);
    s.hold(0, 200, {KEY_DEL}).idle(300).hold(0, 200, {KEY_1}).idle(300);
    s.hold(0, 100, {KEY_RSHIFT}).idle(300).hold(0, 100, {KEY_2}).idle(500);
    s.hold(BTN_B | BTN_X | BTN_Y | BTN_A, 400);
    return to_ende(s);
}

// The state at every poll of a run.
struct watched_run {
    std::vector<std::string> polls;
    struct weapons_at_poll {
        bool shield_on[2];
        int laser[2];
    };
    std::vector<weapons_at_poll> weapons;   // of the recorded run
    recorded_run recorded;
};

watched_run watch_plain(const input_script &script)
{
    watched_run out;
    game_run run(script);
    fresh_game_state();
    watching_backend watcher(run.platform);
    watcher.after_poll = [&] { out.polls.push_back(state_at_poll(watcher.frames())); };
    platform_select(&watcher);
    run.run();
    return out;
}

watched_run watch_recorded(const input_script &script)
{
    watched_run out;
    game_run run(script);
    fresh_game_state();
    recording_backend recorder(run.platform, 4242);
    unsigned next_seed = 1000;
    recorder.draw_seed = [&] { return next_seed++; };
    take_slot_files(recorder.record);
    // Observed as the program observes a run it records, and its replay.
    forget_run();
    recorder.after_poll = [&] {
        observe_run();
        out.polls.push_back(state_at_poll(recorder.frames()));
        out.weapons.push_back({{duel.shield_active[0].get() != 0, duel.shield_active[1].get() != 0},
                               {duel.laser_energy[0].get(), duel.laser_energy[1].get()}});
    };
    recorder.before_stop = [&] {
        out.recorded.summary = summarise_run(recorder.frames(), recorder.where().poll);
        recorder.finish(out.recorded.summary);
    };
    platform_select(&recorder);
    run.run();
    out.recorded.record = recorder.record;
    return out;
}

std::vector<std::string> watch_replayed(const replay_record &record)
{
    std::vector<std::string> polls;
    headless_replay replay(record);
    replay.play([&] { polls.push_back(state_at_poll(replay.replayer.frames())); });
    return polls;
}

// A viewer that presses its keys when the replay has shown so many frames
// (at the first look at or after that frame), or at a wait; it notes where
// it waited, the paces and the titles.
struct scripted_viewer : viewer_device {
    // Pressed at a wait, while the viewer holds the game.
    static constexpr long AT_WAIT = -1;
    struct press {
        long frame;   // pressed once the replay has shown this many frames, or AT_WAIT
        viewer_key key;
    };
    std::vector<press> plan;
    std::function<long()> frames;   // the replay's frames so far
    size_t next = 0;                // the next press of the plan
    std::vector<long> waits;        // the frames shown at each wait
    std::vector<std::string> paces; // "num/den" as set
    std::vector<std::string> titles;

    viewer_key next_key() override
    {
        bool due = next < plan.size() && plan[next].frame != AT_WAIT && frames() >= plan[next].frame;
        return due ? plan[next++].key : viewer_key::none;
    }
    viewer_key wait_key() override
    {
        waits.push_back(frames());
        // Without a press planned for this wait it resumes rather than hold for ever.
        bool due = next < plan.size() && plan[next].frame == AT_WAIT;
        return due ? plan[next++].key : viewer_key::pause;
    }
    void set_pace(int num, int den) override { paces.push_back(std::to_string(num) + "/" + std::to_string(den)); }
    void set_title(const std::string &title) override { titles.push_back(title); }
};

struct viewed_replay {
    std::vector<std::string> polls;   // the state at every poll
    bool complete = false;            // it came to the recording's end, and no further
    bool stopped = false;             // the viewer ended it before that
    size_t wrong_second = 0;          // the first second of play that differed, from 1
    long frames = 0;                  // frames shown
};

// Replays a recording headless with the viewer between the replayer and the back end.
viewed_replay watch_viewed(const replay_record &record, scripted_viewer &viewer)
{
    viewed_replay out;
    headless_replay replay(record, &viewer);
    const replaying_backend &replayer = replay.replayer;
    viewer.frames = [&] { return replayer.frames(); };
    const replay_outcome played = replay.play([&] { out.polls.push_back(state_at_poll(replayer.frames())); });
    out.complete = played.complete;
    out.stopped = replayer.stopped_early();
    out.wrong_second = played.wrong_second;
    out.frames = replayer.frames();
    return out;
}

// The first poll at which two runs differ, both sides shown; "" when they are the same.
std::string first_difference(const std::vector<std::string> &a, const std::vector<std::string> &b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            return "poll " + std::to_string(i + 1) + ":\n  " + a[i] + "\n  " + b[i];
    if (a.size() != b.size())
        return "polls " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return "";
}

} // namespace

TEST(replay_headless, a_duel_with_every_control_replays_poll_for_poll_as_it_was_played)
{
    const input_script script = every_control_duel_script();
    const watched_run plain = watch_plain(script);
    const watched_run live = watch_recorded(script);
    // Recording changes nothing of the run.
    EXPECT_EQ(first_difference(plain.polls, live.polls), "");

    // The run used what it is meant to: every control, each weapon key's
    // effect, and the energy ticks.
    unsigned seen = 0;
    for (const replay_input_run &run : live.recorded.record.inputs)
        seen |= run.input;
    const unsigned every_control = PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN | BTN_B | BTN_X | BTN_Y | BTN_A | BTN_R |
                                   BTN_L | BTN_CLICK;
    EXPECT_EQ(seen & every_control, every_control);
    EXPECT_EQ(seen & WEAPON_KEY_MASK, WEAPON_KEY_MASK);
    EXPECT_GE(live.recorded.record.ticks.size(), 17u);
    int shields_on[2] = {0, 0}, lasers_fired[2] = {0, 0};
    for (size_t i = 1; i < live.weapons.size(); i++)
        for (int p = 0; p < 2; p++) {
            shields_on[p] += live.weapons[i].shield_on[p] && !live.weapons[i - 1].shield_on[p];
            // Emptied, and charged again by a tick during the beam's pause, maybe.
            lasers_fired[p] += live.weapons[i - 1].laser[p] == 16 && live.weapons[i].laser[p] <= 1;
        }
    for (int p = 0; p < 2; p++) {
        EXPECT_EQ(shields_on[p], 1) << "player " << p;
        EXPECT_EQ(lasers_fired[p], 1) << "player " << p;
    }

    // The replay, poll for poll: the same controls, the same ticks in the same places.
    EXPECT_EQ(first_difference(live.polls, watch_replayed(live.recorded.record)), "");
}

TEST(replay_headless, a_campaign_mission_replays_poll_for_poll_as_it_was_played)
{
    // Left and right with B, R to leave: the seed drawn at the campaign's start and every poll.
    const input_script script = campaign_script();
    const watched_run plain = watch_plain(script);
    const watched_run live = watch_recorded(script);
    EXPECT_EQ(first_difference(plain.polls, live.polls), "");
    ASSERT_EQ(live.recorded.record.seeds.size(), 1u);
    int mission_polls = 0;
    for (const std::string &poll : live.polls)
        mission_polls += poll.find(" | mission tick ") != std::string::npos;
    EXPECT_GT(mission_polls, 500);
    EXPECT_EQ(first_difference(live.polls, watch_replayed(live.recorded.record)), "");
}

// The viewer's keys change when the game's calls come, never what the game
// is told: a duel paused, stepped, sped up and slowed down replays poll for
// poll as it was played, its energy ticks where they ran.
TEST(replay_viewer, a_duel_paused_stepped_and_sped_replays_poll_for_poll_as_it_was_played)
{
    const watched_run live = watch_recorded(techno_duel_script());
    ASSERT_GE(live.recorded.record.ticks.size(), 18u);
    using k = viewer_key;
    constexpr long W = scripted_viewer::AT_WAIT;
    scripted_viewer viewer;
    viewer.plan = {
        {300, k::pause},                                          // held at frame 300, in the fight
        {W, k::step}, {W, k::step}, {W, k::step},                 // three frames, one at a time
        {W, k::faster}, {W, k::faster}, {W, k::faster}, {W, k::faster},   // 8 times (the fourth stays there)
        {W, k::pause},                                            // on, fast
        {900, k::slower}, {910, k::slower}, {920, k::slower}, {930, k::slower}, {940, k::slower},
        {950, k::slower}, {960, k::slower},                       // down to 1/4 (the last two stay there)
        {1000, k::step},                                          // '.' while playing pauses
        {W, k::step}, {W, k::faster}, {W, k::faster}, {W, k::pause},   // a frame, back to 1, on
    };
    // Held again in the fight and stepped through more than a second of play,
    // across an energy tick and the second's digest.
    viewer.plan.push_back({1500, k::pause});
    for (int i = 0; i < 70; i++)
        viewer.plan.push_back({W, k::step});
    viewer.plan.push_back({W, k::pause});
    const viewed_replay viewed = watch_viewed(live.recorded.record, viewer);
    EXPECT_TRUE(viewed.complete);
    EXPECT_EQ(viewed.wrong_second, 0u);
    EXPECT_EQ(first_difference(live.polls, viewed.polls), "");
    EXPECT_EQ(viewer.next, viewer.plan.size());

    // Where it waited: each step one frame further, the speed keys in the same frame.
    std::vector<long> waits = {300, 301, 302, 303, 303, 303, 303, 303, 1000, 1001, 1001, 1001};
    for (long frame = 1500; frame <= 1570; frame++)
        waits.push_back(frame);
    EXPECT_EQ(viewer.waits, waits);
    const std::vector<std::string> paces = {"1/1", "2/1", "4/1", "8/1", "4/1", "2/1", "1/1", "1/2", "1/4", "1/2", "1/1"};
    EXPECT_EQ(viewer.paces, paces);

    // The title is put up when it changes: about once a second of play, and at each key.
    ASSERT_FALSE(viewer.titles.empty());
    for (size_t i = 1; i < viewer.titles.size(); i++)
        EXPECT_NE(viewer.titles[i], viewer.titles[i - 1]);
    EXPECT_LE(viewer.titles.size(), live.recorded.record.seconds.size() + viewer.plan.size() + 1);
    const std::string start = "Veltrano \u2013 replay ";
    bool paused_fast = false;
    for (const std::string &title : viewer.titles) {
        EXPECT_EQ(title.compare(0, start.size(), start), 0) << title;
        paused_fast |= title.find(" (8\u00d7, paused at frame 303)") != std::string::npos;
    }
    EXPECT_TRUE(paused_fast);
}

// Escape ends the replay where it is, as closing the window does: stopped,
// not gone its own way, whether playing or paused.
TEST(replay_viewer, escape_stops_the_replay_where_it_is)
{
    const recorded_run live = record_headless(campaign_script());
    using k = viewer_key;
    const std::vector<std::vector<scripted_viewer::press>> plans = {
        {{400, k::leave}},
        {{400, k::pause}, {scripted_viewer::AT_WAIT, k::step}, {scripted_viewer::AT_WAIT, k::leave}},
    };
    for (const auto &plan : plans) {
        scripted_viewer viewer;
        viewer.plan = plan;
        const viewed_replay viewed = watch_viewed(live.record, viewer);
        EXPECT_TRUE(viewed.stopped) << plan.size();
        EXPECT_FALSE(viewed.complete) << plan.size();
        EXPECT_EQ(viewed.wrong_second, 0u) << plan.size();
        EXPECT_EQ(viewed.frames, plan.size() == 1 ? 400 : 401) << plan.size();
    }
}

// Recordings the game made before its input was one word of platform's
// (input_word.h), as the recorder wrote them then: the every-control duel
// (every bit of the word) and the "Techno" duel with its weapon keys and
// energy ticks. Whatever the input's code becomes, each recorded bit must
// still mean the control it meant: each file replays to its end with every
// second of play and the end as recorded.
TEST(replay_headless, recordings_kept_from_an_earlier_game_replay_to_their_digests)
{
    struct kept {
        const char *file;
        const char *file_digest;   // the file kept, not one written again since
        unsigned bits_used;        // of the input word
    };
    const kept KEPT[] = {
        {"every-control-duel.vrec", "235353ed00b050b6", INPUT_WORD_MASK},
        {"techno-duel.vrec", "103c04279c2810ab", 0},
    };
    for (const kept &k : KEPT) {
        SCOPED_TRACE(k.file);
        const std::string path = std::string(VELTRANO_SOURCE_DIR "/tests/recordings/") + k.file;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(digest_text(bytes_digest(bytes)), k.file_digest);
        replay_record record;
        std::string fault;
        ASSERT_TRUE(decode_replay(bytes, record, fault)) << fault;
        unsigned seen = 0;
        for (const replay_input_run &run : record.inputs)
            seen |= run.input;
        if (k.bits_used) {
            EXPECT_EQ(seen, k.bits_used);
        }
        EXPECT_NE(seen & WEAPON_KEY_MASK, 0u);
        ASSERT_GT(record.seconds.size(), 30u);

        const replay_outcome again = replay_headless_outcome(record);
        EXPECT_TRUE(again.complete);
        EXPECT_EQ(again.wrong_second, 0u);
        EXPECT_EQ(again.summary.result_line(), record.result);
        EXPECT_EQ(digest_text(again.summary.digest), digest_text(record.digest));
    }
}
