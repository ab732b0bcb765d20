// Recordings: the file layout and its faults, runs of the real game recorded
// headless and replayed to the same end, and the program's --replay on bad files.

#include "harness.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_run.h"
#include "replay/run_digest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

replay_record sample_record()
{
    replay_record r;
    r.game_version = "1.0.0";
    r.start_seed = 0xdeadbeef;
    r.slot_present[0] = true;
    r.slot_bytes[0] = std::string("\x01\x02\x00\x00\x03\x00\x00\x00\x0a\x00\x32\x00\x01\x00\x00\x00\x00\x00", 18);
    r.slot_present[2] = true;   // an empty file
    r.slot_present[4] = true;
    r.slot_bytes[4] = "abc";
    r.seeds = {7, 4000000000u};
    for (int i = 0; i < 300; i++)
        r.add_poll(static_cast<uint16_t>(i < 200 ? 0 : 1u << 14 | BTN_B));
    r.add_poll(PAD_LEFT);
    r.ticks = {{3, 0}, {3, 5}, {150, 2}, {299, 100000}};
    r.ending = replay_ending::LEFT;
    r.end = {301, 4};
    r.opponent = 3;   // the computer at schwer
    r.digest = 0x0123456789abcdefull;
    return r;
}

void expect_same(const replay_record &a, const replay_record &b)
{
    EXPECT_EQ(a.game_version, b.game_version);
    EXPECT_EQ(a.start_seed, b.start_seed);
    for (int s = 0; s < REPLAY_SLOTS; s++) {
        EXPECT_EQ(a.slot_present[s], b.slot_present[s]) << "slot " << s + 1;
        EXPECT_EQ(a.slot_bytes[s], b.slot_bytes[s]) << "slot " << s + 1;
    }
    EXPECT_EQ(a.seeds, b.seeds);
    ASSERT_EQ(a.ticks.size(), b.ticks.size());
    for (size_t i = 0; i < a.ticks.size(); i++)
        EXPECT_TRUE(a.ticks[i] == b.ticks[i]) << "tick " << i;
    ASSERT_EQ(a.inputs.size(), b.inputs.size());
    for (size_t i = 0; i < a.inputs.size(); i++) {
        EXPECT_EQ(a.inputs[i].input, b.inputs[i].input) << "run " << i;
        EXPECT_EQ(a.inputs[i].polls, b.inputs[i].polls) << "run " << i;
    }
    EXPECT_EQ(a.ending, b.ending);
    EXPECT_TRUE(a.end == b.end);
    EXPECT_EQ(a.opponent, b.opponent);
    EXPECT_EQ(a.digest, b.digest);
}

TEST(replay_file, a_recording_reads_back_field_for_field)
{
    replay_record written = sample_record();
    ASSERT_EQ(written.inputs.size(), 3u);   // 200 idle polls, 100 with B and a key, one left
    replay_record read;
    std::string fault;
    ASSERT_TRUE(decode_replay(encode_replay(written), read, fault)) << fault;
    expect_same(written, read);
    EXPECT_EQ(read.total_polls(), 301u);
}

TEST(replay_file, a_mission_of_polls_is_run_length_coded)
{
    // A mission's 10000 frames, a poll each, the controls changing every eighth.
    replay_record r = sample_record();
    r.inputs.clear();
    for (int i = 0; i < 10000; i++)
        r.add_poll(static_cast<uint16_t>((i / 8) % 3 == 0 ? PAD_LEFT | BTN_B : (i / 8) % 3 == 1 ? unsigned{PAD_RIGHT} : 0u));
    r.end = {10000, 0};
    r.ticks.clear();
    std::string bytes = encode_replay(r);
    EXPECT_LT(bytes.size(), 5000u);
    replay_record read;
    std::string fault;
    ASSERT_TRUE(decode_replay(bytes, read, fault)) << fault;
    EXPECT_EQ(read.total_polls(), 10000u);
}

// Offsets in the sample's bytes.
constexpr size_t AT_FORMAT = 8, AT_VERSION_LENGTH = 10, AT_FIRST_SLOT = 20;
// The count of seeds, after the five slots (18 bytes, none, empty, none, 3 bytes).
constexpr size_t AT_SEED_COUNT = AT_FIRST_SLOT + 1 + 18 + 1 + 1 + 1 + 1 + 3;

struct bad_bytes {
    const char *what;
    std::function<void(std::string &)> spoil;
    const char *fault;
};

const bad_bytes BAD_BYTES[] = {
    {"empty", [](std::string &b) { b.clear(); }, "empty"},
    {"inside the magic", [](std::string &b) { b.resize(5); }, "cut short"},
    {"another magic", [](std::string &b) { b[3] = 'X'; }, "not a Veltrano recording"},
    {"a text file", [](std::string &b) { b = "frames 12 mission 1\n"; }, "not a Veltrano recording"},
    {"format version 1", [](std::string &b) { b[AT_FORMAT] = 1; },
     "recorded in format version 1, this game reads version 2"},
    {"a long version", [](std::string &b) { b[AT_VERSION_LENGTH] = 33; },
     "an impossible length of the game version (33 bytes)"},
    {"a slot of 19 bytes", [](std::string &b) { b[AT_FIRST_SLOT] = 19; },
     "an impossible length of slot 1 (19 bytes)"},
    {"a byte too many", [](std::string &b) { b.push_back('\0'); }, "bytes after the digest (1)"},
    {"a digest cut", [](std::string &b) { b.pop_back(); }, "cut short"},
    {"a second player that is none", [](std::string &b) { b[b.size() - 9] = 4; },
     "a second player that is none (4)"},
};

TEST(replay_file, bad_recordings_say_what_is_wrong)
{
    const std::string good = encode_replay(sample_record());
    for (const bad_bytes &bad : BAD_BYTES) {
        std::string bytes = good;
        bad.spoil(bytes);
        replay_record read;
        std::string fault;
        EXPECT_FALSE(decode_replay(bytes, read, fault)) << bad.what;
        EXPECT_EQ(fault, bad.fault) << bad.what;
    }
}

TEST(replay_file, every_cut_of_a_recording_is_cut_short)
{
    const std::string good = encode_replay(sample_record());
    for (size_t length = 1; length < good.size(); length++) {
        replay_record read;
        std::string fault;
        ASSERT_FALSE(decode_replay(good.substr(0, length), read, fault)) << length << " bytes";
        EXPECT_EQ(fault, "cut short") << length << " bytes";
    }
}

struct bad_record {
    const char *what;
    std::function<void(replay_record &)> spoil;
    const char *fault;
};

const bad_record BAD_RECORDS[] = {
    {"an input of no controls", [](replay_record &r) { r.inputs[1].input = 0x8000; },
     "an input that no controls make (32768)"},
    {"a run of no polls", [](replay_record &r) { r.inputs[1].polls = 0; },
     "an impossible length of an input run (0 polls)"},
    {"an end before the last poll", [](replay_record &r) { r.end.poll = 300; }, "an end at poll 300 of a run of 301 polls"},
    {"a tick after the end", [](replay_record &r) { r.ticks.back() = {301, 5}; }, "an energy tick after the end"},
    {"ticks out of order", [](replay_record &r) { r.ticks[1].call = 0, r.ticks[0].call = 9; }, "energy ticks out of order"},
    {"an ending that is none", [](replay_record &r) { r.ending = static_cast<replay_ending>(7); },
     "an ending that is none (7)"},
};

TEST(replay_file, impossible_contents_are_refused)
{
    for (const bad_record &bad : BAD_RECORDS) {
        replay_record r = sample_record();
        bad.spoil(r);
        replay_record read;
        std::string fault;
        EXPECT_FALSE(decode_replay(encode_replay(r), read, fault)) << bad.what;
        EXPECT_EQ(fault, bad.fault) << bad.what;
    }
}

TEST(replay_file, a_number_longer_than_64_bits_is_refused)
{
    replay_record r = sample_record();
    r.seeds.clear();
    const std::string good = encode_replay(r);
    ASSERT_EQ(good[AT_SEED_COUNT], '\0');
    // The seed count (a single 0) becomes eleven bytes, or ten whose last
    // carries a bit beyond the 64th.
    for (const std::string &number : {std::string(10, '\x80') + '\x01', std::string(9, '\x80') + '\x02'}) {
        std::string bytes = good;
        bytes.replace(AT_SEED_COUNT, 1, number);
        replay_record read;
        std::string fault;
        EXPECT_FALSE(decode_replay(bytes, read, fault)) << number.size() << " bytes";
        EXPECT_EQ(fault, "a number too large to be") << number.size() << " bytes";
    }
}

TEST(replay_file, a_list_longer_than_any_recording_is_refused)
{
    replay_record r = sample_record();
    r.seeds.clear();
    std::string bytes = encode_replay(r);
    // 2^28 + 1 seeds, in four bytes of seven bits.
    bytes.replace(AT_SEED_COUNT, 1, std::string("\x81\x80\x80\x80\x01", 5));
    replay_record read;
    std::string fault;
    EXPECT_FALSE(decode_replay(bytes, read, fault));
    EXPECT_EQ(fault, "an impossible number of seeds (268435457)");
}

TEST(replay_file, digests_are_sixteen_hexadecimal_digits)
{
    EXPECT_EQ(digest_text(0x00ab00000000cd01ull), "00ab00000000cd01");
    uint64_t d = 0;
    EXPECT_TRUE(parse_digest("00AB00000000cd01", d));
    EXPECT_EQ(d, 0x00ab00000000cd01ull);
    for (const char *bad : {"", "00ab00000000cd0", "00ab00000000cd011", "00ab00000000cd0g"})
        EXPECT_FALSE(parse_digest(bad, d)) << bad;
}

} // namespace

#include "config/command_line.h"

namespace {

struct replay_command {
    std::vector<const char *> words;
    command_outcome outcome;
    const char *message_part;   // in the message when not played
};

const replay_command REPLAY_COMMANDS[] = {
    {{"--replay", "a.vrp", "--fast", "--check", "00112233445566ff"}, command_outcome::play, ""},
    {{"--record=b.vrp"}, command_outcome::play, ""},
    {{"--fast"}, command_outcome::leave_usage, "--fast goes only with --replay"},
    {{"--check", "00112233445566ff"}, command_outcome::leave_usage, "--check goes only with --replay"},
    {{"--replay", "a.vrp", "--record", "b.vrp"}, command_outcome::leave_usage, "cannot be used together"},
    {{"--replay", "a.vrp", "--check", "0011"}, command_outcome::leave_usage, "16 hexadecimal digits, not '0011'"},
    {{"--replay"}, command_outcome::leave_usage, "--replay needs FILE"},
};

TEST(replay_command_line, the_replay_options_and_what_goes_with_what)
{
    for (const replay_command &c : REPLAY_COMMANDS) {
        std::vector<const char *> argv = {"veltrano"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        command_options options;
        std::string message;
        EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message), c.outcome)
            << c.words[0] << " " << message;
        EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
        if (c.outcome == command_outcome::play && options.replay == "a.vrp") {
            EXPECT_TRUE(options.fast);
            EXPECT_EQ(options.check, "00112233445566ff");
        }
        if (c.outcome == command_outcome::play && options.replay.empty()) {
            EXPECT_EQ(options.record, "b.vrp");
        }
    }
}

} // namespace
