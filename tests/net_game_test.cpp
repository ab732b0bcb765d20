// Two game instances, each a process of its own, playing the online duel
// through a lossy relay on 127.0.0.1: whole matches that end in the same
// state on both sides, a silence the game waits through, and one it ends.
// Every run is bounded: the pair is killed after its limit and the test fails.

#include "net_peer.h"

#include "net/session.h"
#include "replay/replay_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void print_sides(const pair_result &r)
{
    for (const peer_result *side : {&r.host, &r.join})
        std::printf("%s: %llu frames (%llu in fights), %llu rollbacks, %llu frames re-run, deepest %d, %llu waits, "
                    "%llu digests compared, %zu fights, %d markers, %.2f s CPU; %s\n",
                    side == &r.host ? "host" : "join", (unsigned long long)side->frames,
                    (unsigned long long)side->fight_frames, (unsigned long long)side->rollbacks,
                    (unsigned long long)side->frames_rerun, side->deepest, (unsigned long long)side->waits,
                    (unsigned long long)side->digests, side->fight_ends.size(), side->markers, side->cpu_seconds,
                    side->line.c_str());
}

void expect_same_game(const pair_result &r)
{
    print_sides(r);
    ASSERT_TRUE(r.host.finished) << "host: " << r.host.line;
    ASSERT_TRUE(r.join.finished) << "join: " << r.join.line;
    ASSERT_FALSE(r.host.fight_ends.empty());
    EXPECT_EQ(r.host.fight_ends, r.join.fight_ends);
}

// Whole matches in each mode, on each arena, through delay, jitter, loss and
// doubled packets: both sides end every fight in the same state, and the
// guesses that went wrong were rolled back.
TEST(net_game, whole_matches_through_a_lossy_relay_end_alike_on_both_sides)
{
    struct row {
        int arena, mode, delay;
        relay_faults faults;
    } rows[] = {
        {1, 1, 1, {2, 4, 0.05, 0.02, 11}},
        {3, 3, 0, {3, 6, 0.05, 0.05, 12}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("arena " + std::to_string(r.arena) + ", mode " + std::to_string(r.mode));
        peer_plan plan;
        plan.arena = r.arena;
        plan.mode = r.mode;
        plan.input_delay = r.delay;
        plan.seed = static_cast<unsigned>(r.arena * 10 + r.mode);
        const pair_result got = run_peer_pair(plan, r.faults, 90000);
        ASSERT_TRUE(got.in_time);
        expect_same_game(got);
        EXPECT_EQ(got.host.matches, 1);
        EXPECT_GE(got.host.fight_ends.size(), 5u);
        EXPECT_NE(got.host.line.find("X on \"LEVELS\""), std::string::npos) << got.host.line;
        EXPECT_NE(got.join.line.find("X on \"LEVELS\""), std::string::npos) << got.join.line;
        EXPECT_GT(got.relay_lost, 0u);
        for (const peer_result *side : {&got.host, &got.join}) {
            EXPECT_GT(side->rollbacks, 0u);
            EXPECT_LE(side->deepest, static_cast<int>(PREDICTION_WINDOW + 2));
            EXPECT_GT(side->digests, 10u);
        }
    }
}

// Both ways cut for 2 s from the first fight's first frame: each side shows
// its marker and waits; the game goes on when the packets come back and ends
// alike. The cut comes at a frame of the game, not after a time: a match run
// as fast as the link allows was over in 1.5 s now and then, before a cut
// 1.5 s in; nor does it wait for a fight to last (a fault in the fight's
// rules is not this test's to find).
TEST(net_game, a_silence_of_two_seconds_is_waited_through)
{
    peer_plan plan;
    plan.mode = 1;
    plan.seed = 5;
    const relay_cut cut{1, 2000};
    const pair_result got = run_peer_pair(plan, {5, 0, 0, 0, 21}, 90000, cut);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.cut_made) << "the host never played fight frame " << cut.at_fight_frame;
    expect_same_game(got);
    EXPECT_GT(got.host.markers, 0);
    EXPECT_GT(got.join.markers, 0);
    EXPECT_NE(got.host.line.find("X on \"LEVELS\""), std::string::npos) << got.host.line;
}

// Cut for good from the first fight's first frame: after 5 s each side ends
// the game with its line, on its own.
TEST(net_game, a_silence_of_five_seconds_ends_the_game_on_both_sides)
{
    peer_plan plan;
    plan.mode = 3;
    plan.seed = 6;
    const relay_cut cut{1, 60000};
    const pair_result got = run_peer_pair(plan, {5, 0, 0, 0, 22}, 30000, cut);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.cut_made) << "the host never played fight frame " << cut.at_fight_frame;
    ASSERT_TRUE(got.host.finished);
    ASSERT_TRUE(got.join.finished);
    for (const peer_result *side : {&got.host, &got.join}) {
        EXPECT_NE(side->line.find("has not answered for 5 seconds"), std::string::npos) << side->line;
        EXPECT_GT(side->markers, 0);
    }
}

} // namespace

namespace {

// The quit chord in a fight ends the online game for both: the one who held
// it is told so, the other that the player left.
TEST(net_game, the_quit_chord_in_a_fight_ends_the_game_on_both_sides)
{
    peer_plan plan;
    plan.mode = 3;
    plan.seed = 7;
    plan.leave_after = 150;
    const pair_result got = run_peer_pair(plan, {3, 3, 0.05, 0, 23}, 30000);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.host.finished);
    ASSERT_TRUE(got.join.finished);
    EXPECT_EQ(got.host.line, "you left the online duel");
    EXPECT_EQ(got.join.line, "the other player left the game");
    EXPECT_GE(got.join.fight_frames, 140u);
}

} // namespace

namespace {

// A slot file: firepower, defence, shield and laser at their places, the rest 0.
std::string slot_file(int firepower, int defence, int shield, int laser)
{
    std::string bytes(18, '\0');
    const int at[4] = {8, 10, 14, 16}, values[4] = {firepower, defence, shield, laser};
    for (int i = 0; i < 4; i++) {
        bytes[at[i]] = static_cast<char>(values[i] & 0xff);
        bytes[at[i] + 1] = static_cast<char>(values[i] >> 8);
    }
    return bytes;
}

// A fresh folder both sides of a pair take for TMPDIR while it lives, where
// each sets out the players' slot files for "Laden"; removed again after.
class scratch_tmpdir {
public:
    scratch_tmpdir()
    {
        char pattern[] = "/tmp/veltrano-net-tmpdir-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
        const char *before = std::getenv("TMPDIR");
        had = before != nullptr;
        if (had)
            old = before;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~scratch_tmpdir()
    {
        if (had)
            setenv("TMPDIR", old.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // What the sides left in it.
    std::vector<std::string> left() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path, ignored))
            names.push_back(entry.path().string());
        return names;
    }
    std::string path;

private:
    bool had = false;
    std::string old;
};

// "Laden": the first player's slot from the host's files, the second's from
// the joining player's, on both machines alike; the same number on both
// machines is two players' own files, and both may take it. The folder each
// side set them out in is gone after the game.
TEST(net_game, laden_takes_each_players_slot_from_their_own_machine)
{
    struct row {
        int second_slot;
        std::vector<std::string> join_slots;
        int expected[4];
    } rows[] = {
        {2, {"", slot_file(25, 35, 0, 1)}, {30, 40, 25, 35}},
        {1, {slot_file(12, 90, 1, 1)}, {30, 40, 12, 90}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.second_slot);
        peer_plan plan;
        plan.mode = 4;
        plan.seed = 8;
        plan.host_slots = {slot_file(30, 40, 1, 0), slot_file(2, 2, 0, 0)};
        plan.join_slots = r.join_slots;
        plan.second_slot = r.second_slot;
        scratch_tmpdir tmpdir;
        ASSERT_FALSE(tmpdir.path.empty());
        const pair_result got = run_peer_pair(plan, {2, 2, 0.02, 0, 24}, 20000);
        ASSERT_TRUE(got.in_time);
        expect_same_game(got);
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(got.host.players[i], r.expected[i]) << i;
            EXPECT_EQ(got.join.players[i], r.expected[i]) << i;
        }
        EXPECT_EQ(tmpdir.left(), std::vector<std::string>());
    }
}

// A slot file no campaign can have made, hex-edited to one-hit strength: both
// sides refuse the game with the same line naming it, and leave no folder.
TEST(net_game, a_slot_file_beyond_any_campaign_ends_both_sides_with_the_line_naming_it)
{
    peer_plan plan;
    plan.mode = 4;
    plan.seed = 8;
    plan.host_slots = {slot_file(30, 40, 1, 0)};
    plan.join_slots = {slot_file(12, 90, 1, 1), slot_file(32767, 50, 0, 0)};
    scratch_tmpdir tmpdir;
    ASSERT_FALSE(tmpdir.path.empty());
    const pair_result got = run_peer_pair(plan, {2, 2, 0.02, 0, 24}, 20000);
    ASSERT_TRUE(got.in_time);
    const std::string line =
        "the joining player's slot 2 holds firepower 32767, more than a campaign can buy (158 at most); no game";
    EXPECT_EQ(got.host.line, "never ready: " + line);
    EXPECT_EQ(got.join.line, "never ready: " + line);
    EXPECT_EQ(tmpdir.left(), std::vector<std::string>());
}

// The joining side cannot set out the slot files for "Laden" (its TMPDIR is
// no folder): it ends with its line and the host learns it left, neither
// plays on alone.
TEST(net_game, no_folder_for_the_slot_files_ends_the_online_duel_with_its_line)
{
    peer_plan plan;
    plan.mode = 4;
    plan.seed = 8;
    plan.host_slots = {slot_file(30, 40, 1, 0)};
    plan.join_slots = {"", slot_file(25, 35, 0, 1)};
    plan.join_tmpdir = "/nonexistent-veltrano-tmpdir";
    scratch_tmpdir tmpdir;
    ASSERT_FALSE(tmpdir.path.empty());
    const pair_result got = run_peer_pair(plan, {2, 2, 0.02, 0, 24}, 20000);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.host.finished && got.join.finished);
    EXPECT_EQ(got.join.line, "cannot make a folder for the players' slot files in /nonexistent-veltrano-tmpdir "
                             "(No such file or directory); no game");
    EXPECT_EQ(got.join.frames, 0u);
    EXPECT_EQ(got.host.line, "the other player left the game");
    EXPECT_TRUE(got.host.fight_ends.empty());
    EXPECT_EQ(tmpdir.left(), std::vector<std::string>());
}

} // namespace

namespace {

// Each side records its game as --record does: its recording holds the game
// as it stood after every rollback, both players' slot files and how the
// online duel ended. Played back on a stage of its own it comes to its own
// end and digest, and its fights end in the states both machines agreed on.
TEST(net_game, each_sides_recording_replays_to_its_end_and_the_fights_agree)
{
    struct row {
        const char *what;
        int mode, leave_after;
        relay_faults faults;
    } rows[] = {
        {"a match under \"Laden\" through loss and delay, then X on \"LEVELS\"", 4, 0, {3, 6, 0.05, 0.05, 25}},
        {"the quit chord in a fight", 3, 150, {3, 3, 0.05, 0, 26}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        peer_plan plan;
        plan.mode = r.mode;
        plan.seed = 9;
        plan.leave_after = r.leave_after;
        plan.record = true;
        plan.host_slots = {slot_file(30, 40, 1, 0), slot_file(2, 2, 0, 0)};
        plan.join_slots = {"", slot_file(25, 35, 0, 1)};
        const pair_result got = run_peer_pair(plan, r.faults, 60000);
        ASSERT_TRUE(got.in_time);
        ASSERT_TRUE(got.host.finished && got.join.finished);
        EXPECT_GT(got.host.rollbacks + got.join.rollbacks, 0u);
        for (const peer_result *side : {&got.host, &got.join}) {
            SCOPED_TRACE(side == &got.host ? "host" : "join");
            ASSERT_FALSE(side->recording.empty());
            const peer_replay replayed = replay_peer_recording(side->recording);
            ASSERT_EQ(replayed.fault, "");
            EXPECT_TRUE(replayed.reached_end) << replayed.where;
            EXPECT_EQ(replayed.line, side->line);
            EXPECT_EQ(replayed.digest, replayed.recorded_digest);
            EXPECT_EQ(replayed.recorded_fight_ends, side->fight_ends);
            EXPECT_EQ(replayed.fight_ends, replayed.recorded_fight_ends);
            // A whole match is five won fights at least; the chord comes in the first.
            EXPECT_GE(replayed.fight_ends.size(), r.leave_after ? 0u : 5u);
        }
        EXPECT_EQ(got.host.fight_ends, got.join.fight_ends);
    }
}

} // namespace

namespace {

// Frames the side had presented at time t (its last sample at or before t), -1 before its first.
int64_t frames_at(const std::vector<std::pair<int64_t, int64_t>> &samples, int64_t t)
{
    int64_t frames = -1;
    for (const auto &s : samples) {
        if (s.first > t)
            break;
        frames = s.second;
    }
    return frames;
}

// Both at the desktop's pace of 60 frames a second, 100 ms round trip: the
// host's machine stalls for a quarter of a second in the fight, so the join
// runs ahead. The join then holds a frame back now and then, by one frame
// at a time, until the two frame counts agree again.
TEST(net_game, after_a_stall_the_side_ahead_slows_down_until_the_frame_counts_agree)
{
#ifdef VELTRANO_EMULATED
    GTEST_SKIP() << "under an emulator the two games keep the pace of 60 frames a second only roughly";
#endif
    peer_plan plan;
    plan.mode = 3;
    plan.seed = 10;
    plan.realtime = true;
    plan.noise = false;
    plan.stall_at = 60;
    plan.stall_ms = 250;
    plan.leave_after = 420;
    const pair_result got = run_peer_pair(plan, {50, 4, 0, 0, 27}, 60000);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.host.finished && got.join.finished);
    const auto &host = got.host.fight_frame_times, &join = got.join.fight_frame_times;
    ASSERT_GT(join.size(), 300u);
    // From two seconds after the stall to the end of the fight.
    const int64_t from = join.front().first + 3250000;
    double off_sum = 0;
    int64_t off_most = 0, samples = 0, long_gaps = 0, gaps = 0;
    for (size_t i = 1; i < join.size(); i++) {
        if (join[i].first < from)
            continue;
        const int64_t off = join[i].second - frames_at(host, join[i].first);
        off_sum += static_cast<double>(std::llabs(off));
        off_most = std::max<int64_t>(off_most, std::llabs(off));
        samples++;
        // Frames more than two and a half periods apart: held back by more than a frame.
        gaps++;
        long_gaps += join[i].first - join[i - 1].first > 5 * 16667 / 2;
    }
    ASSERT_GT(samples, 120);
    const double off_mean = off_sum / static_cast<double>(samples);
    std::printf("after the stall: the join %.2f frames off the host on average, %lld at most; %lld of %lld frames "
                "more than two and a half periods after the one before; frames held: host %llu, join %llu\n",
                off_mean, static_cast<long long>(off_most), static_cast<long long>(long_gaps),
                static_cast<long long>(gaps), static_cast<unsigned long long>(got.host.holds),
                static_cast<unsigned long long>(got.join.holds));
    EXPECT_LT(off_mean, 1.5);
    EXPECT_LT(long_gaps * 20, gaps);
    // A frame held back is held by one: the devices show the last frame once more, never twice.
    EXPECT_GT(got.join.holds, 0u);
    EXPECT_EQ(got.host.most_shown_per_frame, got.host.holds > 0 ? 2 : 1);
    EXPECT_EQ(got.join.most_shown_per_frame, 2);
    // And a player sees it at most once in four frames while the two catch
    // up, never as a stretch of frames each shown twice.
    for (const peer_result *side : {&got.host, &got.join}) {
        const std::vector<int64_t> &held = side->held_before;
        for (size_t i = 1; i < held.size(); i++)
            EXPECT_GE(held[i] - held[i - 1], 4) << "frames " << held[i - 1] << " and " << held[i] << " both held back";
    }
}

} // namespace

namespace {

// What follows `prefix` in each of a side's log lines that start with it.
std::vector<std::string> logged_after(const peer_result &side, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : side.log)
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

// The joining side's state made to differ mid-fight: both sides end the game
// at the same frame, and each side's log holds its own state of that frame
// and the other side's, as the other side logged it as its own.
TEST(net_game, a_difference_of_the_states_puts_both_sides_state_in_each_log)
{
    struct row {
        int mode, desync_after;
        relay_faults faults;
    } rows[] = {
        {2, 40, {0, 0, 0, 0, 25}},
        {3, 150, {3, 6, 0.05, 0.02, 26}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + ", from fight frame " + std::to_string(r.desync_after));
        peer_plan plan;
        plan.mode = r.mode;
        plan.seed = 9;
        plan.desync_after = r.desync_after;
        const pair_result got = run_peer_pair(plan, r.faults, 30000);
        ASSERT_TRUE(got.in_time);
        print_sides(got);
        ASSERT_TRUE(got.host.finished);
        ASSERT_TRUE(got.join.finished);
        const std::string said = "the two games' states differ at frame ";
        ASSERT_EQ(got.host.line.compare(0, said.size(), said), 0) << got.host.line;
        EXPECT_EQ(got.join.line, got.host.line);
        const std::string frame = got.host.line.substr(said.size(), got.host.line.find(' ', said.size()) - said.size());
        const std::string at = "veltrano: online duel: frame " + frame;
        for (const peer_result *side : {&got.host, &got.join}) {
            const peer_result &other = side == &got.host ? got.join : got.host;
            SCOPED_TRACE(side == &got.host ? "host's log" : "join's log");
            const std::vector<std::string> own = logged_after(*side, at + ", this side: ");
            const std::vector<std::string> theirs = logged_after(*side, at + ", the other side: ");
            ASSERT_EQ(own.size(), 2u);
            EXPECT_EQ(own[0].compare(0, 7, "ship 1 "), 0) << own[0];
            EXPECT_EQ(own[1].compare(0, 7, "ship 2 "), 0) << own[1];
            EXPECT_EQ(theirs, logged_after(other, at + ", this side: "));
            // Each side's digest of the frame, in both logs the other way round.
            const std::vector<std::string> digests = logged_after(*side, at + ": this side's digest ");
            const std::vector<std::string> other_digests = logged_after(other, at + ": this side's digest ");
            ASSERT_EQ(digests.size(), 1u);
            ASSERT_EQ(other_digests.size(), 1u);
            EXPECT_EQ(digests[0], other_digests[0].substr(other_digests[0].size() - 16) + ", the other side's " +
                                      other_digests[0].substr(0, 16));
        }
        // The joining side's second player as the fault left it, seen on both sides.
        const std::vector<std::string> join_own = logged_after(got.join, at + ", this side: ");
        const std::vector<std::string> host_own = logged_after(got.host, at + ", this side: ");
        ASSERT_EQ(join_own.size(), 2u);
        ASSERT_EQ(host_own.size(), 2u);
        EXPECT_EQ(join_own[0], host_own[0]);
        EXPECT_NE(join_own[1], host_own[1]);
        EXPECT_NE(join_own[1].find("defence 49"),
                  std::string::npos) << join_own[1];
    }
}

// The online duel that ends after a call of the game: the host has run its
// fight to its last frame and waits there for the other side's inputs up to
// it when the other side falls silent for good. The recording says so, and
// its replay ends the online duel at that fight's end check, not inside a
// call. The pilots are steady: each side's input depends only on the fight's
// frame count, never on a guess or on when a frame came, so the fight runs to
// the same frame every time, on a busy machine or an emulated one.
TEST(net_game, an_online_duel_that_ends_at_a_fights_end_check_replays_to_its_end)
{
    peer_plan plan;
    plan.mode = 1;
    plan.steady = true;
    plan.realtime = true;
    plan.input_delay = 2;
    plan.record = true;
    // The fight played through once: how many frames it takes (the host
    // leaves in the next fight).
    plan.leave_after = 700;
    const pair_result whole = run_peer_pair(plan, {0, 0, 0, 0, 28}, 60000);
    ASSERT_TRUE(whole.in_time);
    ASSERT_FALSE(whole.host.fight_ends.empty()) << "the first fight did not end before the host left";
    ASSERT_FALSE(whole.host.fight_frame_times.empty());
    const int64_t fight_frames = whole.host.fight_frame_times.back().second;
    // The joining machine stops a few frames before that fight's end, longer than the game waits.
    plan.leave_after = 0;
    plan.join_stalls = true;
    plan.stall_at = static_cast<int>(fight_frames) - 5;
    plan.stall_ms = 5500;
    const pair_result got = run_peer_pair(plan, {0, 0, 0, 0, 29}, 60000);
    ASSERT_TRUE(got.in_time);
    ASSERT_TRUE(got.host.finished);
    replay_record record;
    std::string fault;
    ASSERT_TRUE(decode_replay(got.host.recording, record, fault)) << fault;
    ASSERT_EQ(record.online.ending, replay_online_end::AFTER_CALL)
        << "the join stalled " << plan.stall_at << " frames into a fight of " << fight_frames;
    EXPECT_EQ(got.host.line, "the other player has not answered for 5 seconds; the online duel is over");
    const peer_replay replayed = replay_peer_recording(got.host.recording);
    EXPECT_TRUE(replayed.reached_end) << replayed.where;
    EXPECT_EQ(replayed.line, got.host.line);
    EXPECT_EQ(replayed.digest, replayed.recorded_digest);
}

} // namespace
