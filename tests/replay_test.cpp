// Recordings: the file layout, its limits and its faults, the command line's
// replay options, and what the run digest covers.

#include "duel/state.h"
#include "harness.h"
#include "replay/replay.h"
#include "replay/replay_file.h"
#include "replay/replay_run.h"
#include "replay/run_digest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds the local run that most tests here start from. Its parts fit together, and the tables of
// spoiled recordings count on it: 301 polls in three runs, seconds of play at polls 100, 200 and
// 300, and an end at {301, 4} that comes after the last tick and the last second. Changing a
// number here moves the values those tables expect in their fault texts.
replay_record sample_record()
{
    replay_record r;
    r.game_version = "1.0.0";
    r.datafile_digest = 0x1122334455667788ull;
    r.start_seed = 0xdeadbeef;
    r.slot_present[0] = true;
    // The length 18 is given because the bytes hold zeros; built from the bare literal, the string
    // would stop at the first zero and keep two bytes.
    r.slot_bytes[0] = std::string("\x01\x02\x00\x00\x03\x00\x00\x00\x0a\x00\x32\x00\x01\x00\x00\x00\x00\x00", 18);
    r.slot_present[2] = true;   // an empty file
    r.slot_present[4] = true;
    r.slot_bytes[4] = "abc";
    // The second seed is above 2^31 - 1, so it comes back unchanged only if seeds are kept as
    // unsigned 32-bit numbers.
    r.seeds = {7, 4000000000u};
    // Polls 0 to 199 are idle and 200 to 299 hold one unchanged input. add_poll joins equal
    // neighbours, so these 300 calls leave two runs and the PAD_LEFT after them makes the third.
    for (int i = 0; i < 300; i++)
        r.add_poll(static_cast<uint16_t>(i < 200 ? 0 : 1u << 14 | BTN_B));
    r.add_poll(PAD_LEFT);
    // Three seconds of play, one of them taken at a poll (before its input).
    r.seconds = {{{100, 2}, 0xa1}, {{200, 0}, 0xa2}, {{300, 1}, 0xa3}};
    // Two ticks share poll 3 and differ in their call, so order depends on both parts of a
    // position. The last one's call of 100000 needs more than two bytes' worth of bits.
    r.ticks = {{3, 0}, {3, 5}, {150, 2}, {299, 100000}};
    r.ending = replay_ending::LEFT;
    // The poll count of the end equals the 301 polls added above. Its call, 4, is what the spoiled
    // records step past: a tick at {301, 5} or a second at {301, 9} lies after this end.
    r.end = {301, 4};
    r.frames = 200;
    r.played = REPLAY_PLAYED_CAMPAIGN | REPLAY_PLAYED_DUEL;
    r.result = "frames 200 mission 1 score 0 health - wins 1:0";
    r.opponent = 3;   // the computer at schwer
    r.digest = 0x0123456789abcdefull;
    return r;
}

// The sample, having played an online duel that ended in the way given.
replay_record online_record(replay_online_end ending = replay_online_end::IN_CALL)
{
    replay_record r = sample_record();
    replay_online &o = r.online;
    o.played = true;
    // Joined for AFTER_CALL and hosted for the other endings, so a loop over the endings sends
    // both values of the flag through the file.
    o.hosting = ending != replay_online_end::AFTER_CALL;
    o.slot_present[0][0] = true;
    o.slot_bytes[0][0] = std::string(18, '\x07');
    o.slot_present[1][1] = true;   // an empty file
    o.slot_present[1][4] = true;
    o.slot_bytes[1][4] = "xyz";
    // The fight ends include 0 and the largest 64-bit value, so neither can serve as a mark for a
    // missing entry.
    o.fight_ends = {0x1111222233334444ull, 0, 0xffffffffffffffffull};
    o.ending = ending;
    // A position is set just for the two endings that happen at a call; for the others it keeps
    // its default. Poll 250 lies between the sample's seconds at polls 200 and 300, which is why
    // the streaming tests put this entry after the second with index 1.
    if (ending == replay_online_end::IN_CALL || ending == replay_online_end::AFTER_CALL)
        o.at = {250, ending == replay_online_end::IN_CALL ? 0u : 77u};
    // The line has the greatest length a recording keeps, so one character more is already too
    // long. A duel ended by LEFT has no line.
    if (ending != replay_online_end::LEFT)
        o.line = std::string(REPLAY_ONLINE_LINE_MAX, 'w');
    return r;
}

// Compares two recordings field by field, so that a failure names the field, and the slot, run or
// second, that differs. The size checks are ASSERTs because the loops after them index both lists
// by the first one's size; a failed one leaves this helper, while the calling test carries on.
void expect_same(const replay_record &a, const replay_record &b)
{
    EXPECT_EQ(a.game_version, b.game_version);
    EXPECT_EQ(a.datafile_digest, b.datafile_digest);
    EXPECT_EQ(a.calls_layout, b.calls_layout);
    EXPECT_EQ(a.start_seed, b.start_seed);
    for (int s = 0; s < REPLAY_SLOTS; s++) {
        // Presence is compared apart from the bytes: a slot file that exists and is empty has the
        // same bytes as one that is missing.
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
    ASSERT_EQ(a.seconds.size(), b.seconds.size());
    for (size_t i = 0; i < a.seconds.size(); i++) {
        EXPECT_TRUE(a.seconds[i].at == b.seconds[i].at) << "second " << i + 1;
        EXPECT_EQ(a.seconds[i].digest, b.seconds[i].digest) << "second " << i + 1;
    }
    EXPECT_EQ(a.ending, b.ending);
    EXPECT_TRUE(a.end == b.end);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.played, b.played);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.opponent, b.opponent);
    EXPECT_EQ(a.digest, b.digest);
    const replay_online &x = a.online, &y = b.online;
    EXPECT_EQ(x.played, y.played);
    EXPECT_EQ(x.hosting, y.hosting);
    for (int player = 0; player < 2; player++)
        for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
            EXPECT_EQ(x.slot_present[player][slot], y.slot_present[player][slot]) << player << " " << slot;
            EXPECT_EQ(x.slot_bytes[player][slot], y.slot_bytes[player][slot]) << player << " " << slot;
        }
    EXPECT_EQ(x.fight_ends, y.fight_ends);
    EXPECT_EQ(x.ending, y.ending);
    EXPECT_TRUE(x.at == y.at);
    EXPECT_EQ(x.line, y.line);
}

// Encodes the sample, decodes it into a fresh record and compares the two. The run count is
// checked first, since a sample whose polls were not joined into runs would leave the run coding
// untested.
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

// Streams the sample through one writer in the order header, seconds from first to last, end, and
// expects exactly the bytes encode_replay gives. A game that writes as it runs and one that writes
// at once must therefore leave the same file.
TEST(replay_file, the_pieces_written_as_the_run_goes_make_the_whole_recording)
{
    const replay_record r = sample_record();
    replay_writer writer;
    std::string streamed = writer.header(r);
    for (size_t i = 0; i < r.seconds.size(); i++)
        streamed += writer.second(r, i);
    streamed += writer.end(r);
    EXPECT_EQ(streamed, encode_replay(r));
}

// An online duel's entry keeps whose it was, both players' slot files, the
// fights' end states and each way it can end.
TEST(replay_file, an_online_duel_reads_back_with_its_slots_fights_and_end)
{
    // For each ending the record goes through twice: encoded at once, then streamed piece by
    // piece. Both must decode to the record that was written.
    for (replay_online_end ending : {replay_online_end::LEVELS, replay_online_end::IN_CALL,
                                     replay_online_end::AFTER_CALL, replay_online_end::LEFT}) {
        SCOPED_TRACE(static_cast<int>(ending));
        const replay_record written = online_record(ending);
        replay_record read;
        std::string fault;
        ASSERT_TRUE(decode_replay(encode_replay(written), read, fault)) << fault;
        expect_same(written, read);
        // Streamed as the run goes: the entry comes where the online duel ended.
        replay_writer writer;
        std::string streamed = writer.header(written);
        streamed += writer.second(written, 0);
        streamed += writer.second(written, 1);
        // The entry goes between the seconds at polls 200 and 300, which is where a duel that
        // ended at poll 250 falls.
        streamed += writer.online(written);
        streamed += writer.second(written, 2);
        streamed += writer.end(written);
        ASSERT_TRUE(decode_replay(streamed, read, fault)) << fault;
        expect_same(written, read);
    }
    // A line longer than a recording keeps is cut to its length.
    replay_record longer = online_record();
    // The line was already at its limit, so the added words are exactly what must be missing after
    // reading. The writer shortens it; a count above the limit in the file itself is refused.
    longer.online.line += "and more";
    replay_record read;
    std::string fault;
    ASSERT_TRUE(decode_replay(encode_replay(longer), read, fault)) << fault;
    EXPECT_EQ(read.online.line, std::string(REPLAY_ONLINE_LINE_MAX, 'w'));
}

// Checks that the size of a recording follows the changes of input and not the number of polls.
// The input changes every eight polls, so 10000 polls become 1250 runs, and with the 166 seconds
// of play they must fit in fewer than 8000 bytes.
TEST(replay_file, a_mission_of_polls_is_run_length_coded)
{
    // A mission's 10000 frames, a poll each and a second every 60, the controls changing every eighth.
    replay_record r = sample_record();
    r.inputs.clear();
    r.seconds.clear();
    for (int i = 0; i < 10000; i++) {
        // i / 8 numbers the stretch and its remainder by 3 picks one of three inputs, so
        // neighbouring stretches differ and do not join: polls 0 to 7 are left with B, 8 to 15
        // right, 16 to 23 idle.
        r.add_poll(static_cast<uint16_t>((i / 8) % 3 == 0 ? PAD_LEFT | BTN_B : (i / 8) % 3 == 1 ? unsigned{PAD_RIGHT} : 0u));
        // The last poll of each sixty closes a second. The first one is at poll 60 and the 166th
        // at poll 9960; the 40 polls left over belong to the end, so they add no second.
        if (i % 60 == 59)
            r.seconds.push_back({{static_cast<uint64_t>(i + 1), 3}, static_cast<uint64_t>(i)});
    }
    r.end = {10000, 5};
    r.frames = 10000;
    // The sample's ticks are dropped so that the size measured comes from the inputs and the
    // seconds.
    r.ticks.clear();
    std::string bytes = encode_replay(r);
    // Two bytes a poll would be 20000.
    EXPECT_LT(bytes.size(), 8000u);
    replay_record read;
    std::string fault;
    ASSERT_TRUE(decode_replay(bytes, read, fault)) << fault;
    EXPECT_EQ(read.total_polls(), 10000u);
    EXPECT_EQ(read.seconds.size(), 166u);
}

// Where the value of a header field starts (its length byte) in a recording's bytes.
size_t field_value(const std::string &bytes, const std::string &name)
{
    size_t at = bytes.find(static_cast<char>(name.size()) + name);
    EXPECT_NE(at, std::string::npos) << name;
    return at + 1 + name.size();
}

// Gives a header field another value.
void set_field(std::string &bytes, const std::string &name, const std::string &value)
{
    size_t at = field_value(bytes, name);
    // The cast to uint8_t matters where char is signed: a length of 128 or more would otherwise
    // turn into a huge size_t.
    size_t length = static_cast<uint8_t>(bytes[at]);
    // Replaces the old length byte and value together, so the fields behind stay readable. Giving
    // "1.0.0" 33 digits, for example, swaps 6 bytes for 34. The length has one byte, so a value
    // may have at most 255.
    bytes.replace(at, 1 + length, static_cast<char>(value.size()) + value);
}

// Takes a header field out.
void drop_field(std::string &bytes, const std::string &name)
{
    size_t at = field_value(bytes, name);
    size_t length = static_cast<uint8_t>(bytes[at]);
    // Starts at the name's own length byte, one before the name, and takes four parts: that byte,
    // the name, the value's length byte and the value. For "seed" that is 6 bytes plus the length
    // of its value.
    bytes.erase(at - 1 - name.size(), 1 + name.size() + 1 + length);
}

// Adds a header field before the others.
void add_field(std::string &bytes, const std::string &name, const std::string &value)
{
    // Offset 10 is where the first field begins, behind the magic and the format version. A field
    // that the header already has then stands there twice, and the reader meets the added one
    // first.
    bytes.insert(10, static_cast<char>(name.size()) + name + static_cast<char>(value.size()) + value);
}

// Offset of the format version in the file, right behind the eight bytes of the magic.
constexpr size_t AT_FORMAT = 8;

// The online sample's entry of its online duel.
std::string online_entry()
{
    return replay_writer().online(online_record());
}

// The online sample's bytes, and where the entry of its online duel begins in them.
size_t with_online_entry(std::string &b)
{
    b = encode_replay(online_record());
    return b.find(online_entry());
}

// One way to spoil a valid file: spoil edits the encoded bytes in place, fault is the reader's
// whole message for the result, and what names the case when a check fails.
struct bad_bytes {
    const char *what;
    std::function<void(std::string &)> spoil;
    const char *fault;
};

// Some cases find their place from the end of the file. The end entry begins with 'e' and its
// ending, 1 for the sample; the search starts 70 bytes before the end, so the same two bytes in an
// earlier digest are not hit. Behind it, the file closes with the second player's byte, the
// result's length byte, the result and an 8-byte digest, hence size - 8 - result - 2. A longer
// result in the sample would push the 'e' out of the last 70 bytes.
const bad_bytes BAD_BYTES[] = {
    {"empty", [](std::string &b) { b.clear(); }, "empty"},
    {"inside the magic", [](std::string &b) { b.resize(5); }, "cut short"},
    {"another magic", [](std::string &b) { b[3] = 'X'; }, "not a Veltrano recording"},
    {"a text file", [](std::string &b) { b = "frames 12 mission 1\n"; }, "not a Veltrano recording"},
    {"format version 1", [](std::string &b) { b[AT_FORMAT] = 1; },
     "recorded in format version 1, this game reads version 2"},
    {"format version 3", [](std::string &b) { b[AT_FORMAT] = 3; },
     "recorded in format version 3, this game reads version 2"},
    {"a long version", [](std::string &b) { set_field(b, "game", std::string(33, '1')); },
     "an impossible length of the game version (33 bytes)"},
    {"a slot of 19 bytes", [](std::string &b) { set_field(b, "slot1", std::string(19, '\0')); },
     "an impossible length of slot 1 (19 bytes)"},
    {"a slot twice", [](std::string &b) { add_field(b, "slot5", "x"); }, "the field slot5 twice"},
    {"a seed of three bytes", [](std::string &b) { set_field(b, "seed", "abc"); },
     "an impossible length of the field seed (3 bytes)"},
    {"a field of a later game", [](std::string &b) { add_field(b, "second", "computer"); },
     "a field this game does not know (second)"},
    {"no seed", [](std::string &b) { drop_field(b, "seed"); }, "no field seed in the header"},
    {"no datafile", [](std::string &b) { drop_field(b, "datafile"); }, "no field datafile in the header"},
    {"an entry that is none", [](std::string &b) { b[b.find("e\x01", b.size() - 70)] = 'x'; }, "an entry that is none (120)"},
    // A file cut short is known by where it stops, never by what its end says.
    {"the ending of a cut file in the end entry", [](std::string &b) { b[b.find("e\x01", b.size() - 70) + 1] = 2; },
     "an ending that is none (2)"},
    {"a byte too many", [](std::string &b) { b.push_back('\0'); }, "bytes after the end (1)"},
    {"larger than a day of play", [](std::string &b) { b.resize(REPLAY_MAX_BYTES + 1); },
     "larger than a day of play (16777217 bytes)"},
    {"a second player that is none",
     [](std::string &b) { b[b.size() - 8 - sample_record().result.size() - 2] = REPLAY_OPPONENT_MAX + 1; },
     "a second player that is none (4)"},
    {"two online duels",
     [](std::string &b) {
         // Called for what it does to b, which becomes the online sample; the offset is not needed
         // here.
         with_online_entry(b);
         // The copy goes right before the end entry, a place where an entry may stand, so the
         // reader objects to the second duel and not to its position.
         b.insert(b.find("e\x01", b.size() - 70), online_entry());
     },
     "two online duels in one run"},
    {"an online duel neither hosted nor joined", [](std::string &b) { b[with_online_entry(b) + 1] = 2; },
     "an online duel neither hosted nor joined (2)"},
    {"an online player's slot of 19 bytes", [](std::string &b) { b[with_online_entry(b) + 2] = 20; },
     "an impossible length of an online player's slot (20)"},
    {"an online duel's line of 256 characters",
     [](std::string &b) {
         // The line's count, 255 in two bytes, becomes 256.
         const size_t count = with_online_entry(b) + online_entry().size() - REPLAY_ONLINE_LINE_MAX - 2;
         // Numbers are stored seven bits a byte, lowest first, with the top bit set while more
         // follow. 0x80 gives no value bits and goes on; 2 then counts 128 each, which makes 256.
         // The entry ends with the line, so its two-byte count starts REPLAY_ONLINE_LINE_MAX + 2
         // bytes before the entry's end.
         b[count] = static_cast<char>(0x80), b[count + 1] = 2;
     },
     "an impossible length of the online duel's line (256 bytes)"},
};

// Each case starts from a new copy of the good bytes, so faults do not add up. The message is
// compared in full: a recording refused for another reason than the one meant fails the test too.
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

// Cuts a recording at each length from 1 byte to one short of the whole and checks what is read.
// Before the first second of play is complete there is nothing to replay and the reader says so;
// after that it must give the run up to the last complete second, marked CUT, with nothing taken
// from the piece that was broken off.
TEST(replay_file, a_recording_cut_anywhere_reads_up_to_its_last_whole_second)
{
  // A run, and one that played an online duel after its second second of play.
  for (const replay_record &whole : {sample_record(), online_record()}) {
    SCOPED_TRACE(whole.online.played ? "online" : "local");
    // Where each second's piece ends in the bytes, and the online duel's entry.
    replay_writer writer;
    std::vector<size_t> second_ends;
    // For a local run this stays at SIZE_MAX, which no length reaches, so the later comparison
    // expects no online duel at any cut.
    size_t online_end = SIZE_MAX;
    std::string bytes = writer.header(whole);
    const size_t header = bytes.size();
    for (size_t i = 0; i < whole.seconds.size(); i++) {
        bytes += writer.second(whole, i);
        second_ends.push_back(bytes.size());
        // The entry follows the second with index 1, so cuts between that second's end and
        // online_end must give two seconds and no online duel.
        if (i == 1 && whole.online.played) {
            bytes += writer.online(whole);
            online_end = bytes.size();
        }
    }
    bytes += writer.end(whole);
    // Length 0 is left out because it has a fault of its own, "empty", and the full length because
    // it is not cut.
    for (size_t length = 1; length < bytes.size(); length++) {
        replay_record read;
        std::string fault;
        // Counts the seconds whose piece ends at or before the cut. upper_bound finds the first
        // end beyond length, so a cut exactly at a piece's end still counts that second as whole.
        const size_t seconds = std::upper_bound(second_ends.begin(), second_ends.end(), length) - second_ends.begin();
        if (seconds == 0) {
            ASSERT_FALSE(decode_replay(bytes.substr(0, length), read, fault)) << length << " bytes";
            EXPECT_EQ(fault, "cut short") << length << " bytes";
            EXPECT_LE(length, second_ends[0]);
            continue;
        }
        ASSERT_TRUE(decode_replay(bytes.substr(0, length), read, fault)) << length << " bytes: " << fault;
        ASSERT_GT(length, header);
        EXPECT_EQ(read.ending, replay_ending::CUT) << length << " bytes";
        ASSERT_EQ(read.seconds.size(), seconds) << length << " bytes";
        // With no end entry to read, the last whole second stands in for it: its position becomes
        // the end and its digest the digest of the recording.
        const replay_second &last = whole.seconds[seconds - 1];
        EXPECT_TRUE(read.end == last.at) << length << " bytes";
        EXPECT_EQ(read.digest, last.digest) << length << " bytes";
        // The polls before the last second, and the ticks before it, are all there; nothing after.
        EXPECT_EQ(read.total_polls(), polls_before(last.at)) << length << " bytes";
        size_t ticks_before = 0;
        // The ticks are in order, so counting stops at the first one not before the second. Up to
        // {100, 2} there are the two at poll 3; up to {200, 0} also {150, 2}; up to {300, 1} all
        // four, since {299, 100000} is earlier by its poll whatever its call.
        while (ticks_before < whole.ticks.size() && whole.ticks[ticks_before] < last.at)
            ticks_before++;
        EXPECT_EQ(read.ticks.size(), ticks_before) << length << " bytes";
        // The seeds are complete even after one second, because the sample's seeds are written
        // ahead of its first tick, in the first second's piece.
        EXPECT_EQ(read.seeds, whole.seeds) << length << " bytes";
        // The online duel's entry is there whole, or not at all.
        EXPECT_EQ(read.online.played, length >= online_end) << length << " bytes";
        if (read.online.played)
            EXPECT_EQ(read.online.fight_ends, whole.online.fight_ends) << length << " bytes";
        else
            EXPECT_TRUE(read.online.fight_ends.empty() && read.online.line.empty()) << length << " bytes";
        // Written out again, it is the same cut recording.
        replay_record again;
        // An end entry may not carry the ending CUT, so this also checks that the writer can put
        // such a recording into a form the reader takes.
        ASSERT_TRUE(decode_replay(encode_replay(read), again, fault)) << fault;
        expect_same(read, again);
    }
  }
}

// As bad_bytes, but the record is spoiled before it is encoded. This reaches faults of meaning,
// such as order and limits, in a file whose layout is sound.
struct bad_record {
    const char *what;
    std::function<void(replay_record &)> spoil;
    const char *fault;
};

// Each edit breaks one rule by the smallest step where there is one. Moving the second at poll 200
// to 301 leaves 301 - 100 = 201 polls after the one before, one above the 200 allowed; the ticks
// become {3, 9} and {3, 0}, out of order by their calls alone; the two flags of what was played
// reach 3 together, so 4 is none; and a day is 86400 seconds of 200 polls, 17280000, so 17280001
// is refused.
const bad_record BAD_RECORDS[] = {
    {"an input of no controls", [](replay_record &r) { r.inputs[1].input = 0x8000; },
     "an input that no controls make (32768)"},
    {"a run of no polls", [](replay_record &r) { r.inputs[1].polls = 0; },
     "an impossible length of an input run (0 polls)"},
    {"a run of 2^32 - 1 polls", [](replay_record &r) { r.inputs.back().polls = UINT32_MAX; },
     "an impossible length of an input run (4294967295 polls)"},
    {"a run of a second and a poll", [](replay_record &r) { r.inputs.back().polls = REPLAY_SECOND_POLLS + 1; },
     "an impossible length of an input run (201 polls)"},
    {"a second of 201 polls", [](replay_record &r) { r.seconds[1].at = {301, 7}; },
     "more polls than a second of play holds (201)"},
    {"more frames than the seconds hold", [](replay_record &r) { r.frames = 241; },
     "more frames (241) than its seconds of play hold"},
    {"seconds out of order", [](replay_record &r) { r.seconds[1].at = {100, 1}; },
     "a second of play that does not come after the one before"},
    {"an end before its last second", [](replay_record &r) { r.seconds.back().at = {301, 9}; },
     "an end before its last second of play"},
    {"a tick after the end", [](replay_record &r) { r.ticks.back() = {301, 5}; }, "an energy tick after the end"},
    {"ticks out of order", [](replay_record &r) { r.ticks[1].call = 0, r.ticks[0].call = 9; }, "energy ticks out of order"},
    {"an ending that is none", [](replay_record &r) { r.ending = static_cast<replay_ending>(7); },
     "an ending that is none (7)"},
    {"what was played is none", [](replay_record &r) { r.played = 4; },
     "an impossible account of what was played (4)"},
    {"an online duel that ended in no way",
     [](replay_record &r) { r = online_record(), r.online.ending = static_cast<replay_online_end>(4); },
     "an online duel that ended in no way there is (4)"},
    {"an online duel that ended after more than a day",
     [](replay_record &r) { r = online_record(), r.online.at = {REPLAY_MAX_SECONDS * REPLAY_SECOND_POLLS + 1, 0}; },
     "an online duel that ended after more polls than a day of play holds (17280001)"},
    {"more fights than a day holds",
     [](replay_record &r) { r = online_record(), r.online.fight_ends.resize(REPLAY_MAX_SECONDS + 1); },
     "more fights than a day of play holds (86401)"},
};

// The writer puts down what the record holds without judging it, and the refusal has to come from
// the reader. The exact message is compared for the same reason as with spoiled bytes.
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

// Tests the limits on seconds and on seeds from both sides: one more than a day's worth is
// refused, exactly a day's worth is read.
TEST(replay_file, no_more_than_a_day_of_play_is_taken)
{
    replay_record r = sample_record();
    r.inputs.clear();
    // The sample's ticks lie at polls 3 to 299. The new end is at poll 0, so leaving them in would
    // bring the fault of a tick after the end.
    r.ticks.clear();
    r.seconds.clear();
    r.frames = 0;
    // The seconds all stand at poll 0 and differ in their call, which rises from 1. They are in
    // order and need no polls, so the count of seconds is the one limit that is crossed.
    for (uint64_t s = 1; s <= REPLAY_MAX_SECONDS + 1; s++)
        r.seconds.push_back({{0, s}, s});
    // One call after the last second, as an end may not come before it. After the pop_back below
    // it is merely further behind, which is allowed.
    r.end = {0, REPLAY_MAX_SECONDS + 2};
    replay_record read;
    std::string fault;
    EXPECT_FALSE(decode_replay(encode_replay(r), read, fault));
    EXPECT_EQ(fault, "more than a day of play");
    r.seconds.pop_back();
    EXPECT_TRUE(decode_replay(encode_replay(r), read, fault)) << fault;

    // A seed a second at most: a day of them is taken, one more is not.
    replay_record seeded = sample_record();
    seeded.seeds.assign(REPLAY_MAX_SECONDS, 7);
    ASSERT_TRUE(decode_replay(encode_replay(seeded), read, fault)) << fault;
    EXPECT_EQ(read.seeds.size(), REPLAY_MAX_SECONDS);
    seeded.seeds.push_back(8);
    EXPECT_FALSE(decode_replay(encode_replay(seeded), read, fault));
    EXPECT_EQ(fault, "more seeds than a day of play draws");
}

// Each limit of the reader takes what stands at it: the longest version, a
// run of a whole second, a tick a whole day after the one before.
TEST(replay_file, what_stands_at_a_limit_is_taken)
{
    std::string fault;
    {
        SCOPED_TRACE("a version of 32 bytes");
        std::string bytes = encode_replay(sample_record());
        // 32 bytes are taken here, where the table of spoiled bytes has 33 refused. The field is
        // edited in the bytes because the writer would shorten a longer version by itself.
        set_field(bytes, "game", std::string(REPLAY_VERSION_MAX, '7'));
        replay_record read;
        ASSERT_TRUE(decode_replay(bytes, read, fault)) << fault;
        EXPECT_EQ(read.game_version, std::string(REPLAY_VERSION_MAX, '7'));
    }
    {
        SCOPED_TRACE("a longer version is written as its first 32 bytes");
        replay_record r = sample_record();
        r.game_version = std::string(REPLAY_VERSION_MAX, '7') + "-and-more";
        replay_record read;
        ASSERT_TRUE(decode_replay(encode_replay(r), read, fault)) << fault;
        EXPECT_EQ(read.game_version, std::string(REPLAY_VERSION_MAX, '7'));
    }
    {
        SCOPED_TRACE("a run of a whole second after the last one");
        replay_record r = sample_record();
        // The last run grows from 1 poll to 200, the longest a run may be, and the end has to move
        // with it: 300 + 200 = 500. That is also exactly 200 polls after the last second, at {300,
        // 1}.
        r.inputs.back().polls = REPLAY_SECOND_POLLS;
        r.end = {300 + REPLAY_SECOND_POLLS, 4};
        replay_record read;
        ASSERT_TRUE(decode_replay(encode_replay(r), read, fault)) << fault;
        EXPECT_EQ(read.total_polls(), 300u + REPLAY_SECOND_POLLS);
    }
    {
        SCOPED_TRACE("a tick a whole day of polls after the one before");
        replay_record r = sample_record();
        // 86400 seconds of 200 polls, 17280000. The one tick stands there with no tick before it,
        // so its distance is counted from the start of the run and is the longest there can be.
        const uint64_t day = REPLAY_MAX_SECONDS * REPLAY_SECOND_POLLS;
        // In memory the day is a single run, far above the 200 polls a run in the file may have.
        // It can be read back only because the seconds below divide it into pieces of 200.
        r.inputs = {{0, day}};
        r.seeds.clear();
        r.ticks = {{day, 1}};
        r.seconds.clear();
        // Stops one second short of the limit. The last stretch, from second 86399 to the end, has
        // 200 polls as well and is closed by the end itself.
        for (uint64_t s = 1; s < REPLAY_MAX_SECONDS; s++)
            r.seconds.push_back({{s * REPLAY_SECOND_POLLS, 1}, s});
        r.end = {day, 2};
        r.frames = 0;
        replay_record read;
        ASSERT_TRUE(decode_replay(encode_replay(r), read, fault)) << fault;
        ASSERT_EQ(read.ticks.size(), 1u);
        EXPECT_TRUE(read.ticks[0] == r.ticks[0]);
    }
}

// Puts numbers that do not fit 64 bits in place of the first tick's poll count. The reader must
// refuse them and not let the surplus bits fall away, which would turn them into a small number
// that looks valid.
TEST(replay_file, a_number_longer_than_64_bits_is_refused)
{
    replay_record r = sample_record();
    replay_writer writer;
    const std::string good = encode_replay(r);
    // The first tick's polls (3, one byte) follow the header and the two seeds.
    const size_t at = writer.header(r).size() + 2 * 5 + 1;
    ASSERT_EQ(good[at - 1], 't');
    ASSERT_EQ(good[at], '\x03');
    // The number becomes eleven bytes, or ten whose last carries a bit beyond the 64th.
    for (const std::string &number : {std::string(10, '\x80') + '\x01', std::string(9, '\x80') + '\x02'}) {
        std::string bytes = good;
        bytes.replace(at, 1, number);
        replay_record read;
        std::string fault;
        EXPECT_FALSE(decode_replay(bytes, read, fault)) << number.size() << " bytes";
        EXPECT_EQ(fault, "a number too large to be") << number.size() << " bytes";
    }
}

// Writing gives lower case and keeps leading zeros; reading takes either case. The refused texts
// are an empty one, 15 digits, 17 digits, and 16 characters with a letter beyond f.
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

// A row of the command line table: the words behind the program's name, the outcome expected, and
// a piece of the message. An empty piece is found in every string, so rows that lead to play put
// no demand on the message.
struct replay_command {
    std::vector<const char *> words;
    command_outcome outcome;
    const char *message_part;   // in the message when not played
};

// The test reads more out of a row than the row says. One that plays a.vrp must also give --fast
// and the check digest 00112233445566ff, and one that plays with neither --replay nor
// --replay-info must record to b.vrp, because those values are expected whenever such a row leads
// to play.
const replay_command REPLAY_COMMANDS[] = {
    {{"--replay", "a.vrp", "--fast", "--check", "00112233445566ff"}, command_outcome::play, ""},
    {{"--record=b.vrp"}, command_outcome::play, ""},
    {{"--fast"}, command_outcome::leave_usage, "--fast goes only with --replay"},
    {{"--check", "00112233445566ff"}, command_outcome::leave_usage, "--check goes only with --replay"},
    {{"--replay", "a.vrp", "--record", "b.vrp"}, command_outcome::leave_usage, "cannot be used together"},
    {{"--replay", "a.vrp", "--check", "0011"}, command_outcome::leave_usage, "16 hexadecimal digits, not '0011'"},
    {{"--replay"}, command_outcome::leave_usage, "--replay needs FILE"},
    {{"--replay", "a.vrp", "--fast", "--check", "00112233445566ff", "--force"}, command_outcome::play, ""},
    {{"--force"}, command_outcome::leave_usage, "--force goes only with --replay"},
    {{"--record", "b.vrp", "--force"}, command_outcome::leave_usage, "--force goes only with --replay"},
    {{"--replay-info", "a.vrp"}, command_outcome::play, ""},
    {{"--replay-info", "a.vrp", "--replay", "a.vrp"}, command_outcome::leave_usage,
     "--replay-info and --replay cannot be used together"},
    {{"--replay-info"}, command_outcome::leave_usage, "--replay-info needs FILE"},
};

// Parses each row with new options and a new message, so nothing carries over from the row before.
// The option values are checked just for rows that lead to play; for a refused line only the
// outcome and the message count.
TEST(replay_command_line, the_replay_options_and_what_goes_with_what)
{
    for (const replay_command &c : REPLAY_COMMANDS) {
        // argv[0] is the program's name, as main receives it; the row's words follow from index 1.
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
        if (c.outcome == command_outcome::play && options.replay.empty() && options.replay_info.empty()) {
            EXPECT_EQ(options.record, "b.vrp");
        }
        if (c.outcome == command_outcome::play && !options.replay_info.empty()) {
            EXPECT_EQ(options.replay_info, "a.vrp");
            EXPECT_TRUE(options.replay.empty());
        }
        // --force only where it was given.
        if (c.outcome == command_outcome::play) {
            // The search is for a std::string so that the words are compared by their characters.
            // Two const char pointers would be compared by address.
            EXPECT_EQ(options.force, std::find(c.words.begin(), c.words.end(), std::string("--force")) != c.words.end())
                << c.words[0];
        }
    }
}

} // namespace

#include "campaign/campaign.h"
#include "duel/fight.h"
#include "duel/match.h"
#include "duel/weapons.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"

namespace {

// A state in which every value the digest covers is set, none of them to 0,
// with slot files 1 to 5 and a campaign seen in play.
struct digest_fixture {
    headless_platform platform{input_script().idle(1000)};
    scratch_folder folder;
    campaign_state campaign{};
    // Whether the library and the screen came up. A constructor cannot use ASSERT, which returns
    // from its function, so the test checks this flag before it touches the screen.
    bool ready = false;

    digest_fixture()
    {
        // The platform is selected before it is started, and the screen is opened only if the
        // library started, by the short circuit of &&.
        platform_select(&platform);
        ready = platform.start_library() && platform.open_screen();
    }
    ~digest_fixture()
    {
        // campaign_in_play may not go on pointing at this fixture's campaign, which is about to be
        // destroyed. The kept run is forgotten while the platform still runs; the library is
        // stopped last.
        campaign_in_play = nullptr;
        forget_run();
        platform.stop_library();
    }

    // Sets each value that the list of changes touches, so that calling it again undoes whichever
    // change was applied. A value added to the digest needs a line here as well as a change in the
    // test; without it, an earlier change would linger and hide whether the later ones count.
    void set_up()
    {
        profile = {12345, 3, 14, 70, 2, 1, 1};
        current_slot = 4;
        // p is added to many values so that the two players differ. The wins become 2 and 3, which
        // the summary line shows as 2:3.
        for (int p = 0; p < 2; p++) {
            duel_player[p] = {static_cast<int16_t>(p + 1), static_cast<int16_t>(11 + p), static_cast<int16_t>(60 + p),
                              1, 1};
            duel.ships[p] = {40 + p, 50 + p, 2, 1, 1, 33 + p, 3, 70 + p, 80 + p, 0};
            duel.shield_active[p].set(1);
            duel.shield_energy[p].set(static_cast<int16_t>(7 + p));
            duel.laser_energy[p].set(static_cast<int16_t>(9 + p));
            duel.laser_direction[p] = 4;
            duel.wins[p] = 2 + p;
        }
        arena = 2;
        menu_choice = 3;
        presentation.palette_cycling = 1;
        presentation.cycle_frame_counter = 5;
        for (int i = 0; i < CYCLE_CHANNELS; i++)
            presentation.cycle_channels[i] = 100 + i;
        presentation.cycle_direction = 1;
        // Colour parts run from 0 to 63. Entry 0 becomes {0, 1, 2} and entry 255 {63, 0, 1}, so
        // setting the first red to 63 and the last blue to 0 are both real changes.
        for (int i = 0; i < 256; i++)
            presentation.work_palette[i] = RGB{static_cast<unsigned char>(i % 64), static_cast<unsigned char>((i + 1) % 64),
                                  static_cast<unsigned char>((i + 2) % 64), 0};
        clear_to_color(screen, 9);
        // Opening the files this way empties them first, so a changed, lengthened or removed slot
        // file is back to its 18 bytes. Each is filled with its own slot number, which keeps their
        // contents apart.
        for (int slot = 1; slot <= 5; slot++)
            std::ofstream("slot" + std::to_string(slot) + ".dat", std::ios::binary)
                << std::string(18, static_cast<char>(slot));
        // Starts from default values, which also takes back ship_destroyed: a change sets it, and
        // no line below does.
        campaign = campaign_state{};
        campaign.tick = 500;
        campaign.health = 40;
        campaign.ship_x = 150;
        campaign.ship_y = 180;
        campaign.enemy_count = 2;
        for (int i = 0; i < MAX_ENEMIES; i++)
            campaign.enemies[i] = {1 + i % 4, 10 + i, 20 + i, 30 + i, 40 + i, true};
        campaign.shot_active = true;
        campaign.shot_x = 155;
        campaign.shot_y = 100;
        campaign.explosion_frame = 3;
        campaign.explosion_x = 60;
        campaign.explosion_y = 70;
        campaign.scroll_row = 120;
        campaign.scroll_flipped = true;
        campaign.half_step = true;
        campaign.boss_active = true;
        campaign.boss_x = 145;
        campaign.boss_y = 5;
        campaign.boss_hp = 90;
        campaign.boss_state = 2;
        campaign.boss_moving_left = true;
        campaign.bomb_x = 150;
        campaign.bomb_y = 60;
        for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
            campaign.fan_x[i] = 100 + 20 * i;
            campaign.fan_y[i] = 80 + i;
        }
        // Comes last, because observe_run keeps the campaign as it stands at this moment; a value
        // set after it would not reach the digest.
        see_campaign();
    }
    // observe_run keeps the campaign as it is now.
    void see_campaign()
    {
        campaign_in_play = &campaign;
        forget_run();
        observe_run();
        campaign_in_play = nullptr;
    }
};

} // namespace

// Builds a list of named changes, each touching one value, then takes the digest of the known
// state and, for each change, of the state with that change alone. A digest that stays the same
// means the value is not covered, and the failure names it. The changes are stored as functions
// and run only in the last loop, so the order of the list does not matter.
TEST(run_digest, each_thing_it_covers_changes_it)
{
    digest_fixture f;
    ASSERT_TRUE(f.ready);
    // name appears in the failure message; apply makes the change in the globals or the files when
    // it is called.
    struct change {
        std::string name;
        std::function<void()> apply;
    };
    std::vector<change> changes = {
        {"the profile's score", [] { profile.score++; }},
        {"the profile's mission", [] { profile.mission++; }},
        {"the profile's firepower", [] { profile.firepower++; }},
        {"the profile's defence", [] { profile.defence++; }},
        {"the profile's difficulty", [] { profile.difficulty++; }},
        {"the profile's shield", [] { profile.shield_unlocked = 0; }},
        {"the profile's laser", [] { profile.laser_unlocked = 0; }},
        {"the slot in play", [] { current_slot = 2; }},
        {"the arena", [] { arena = 3; }},
        {"the menu cursor", [] { menu_choice = 1; }},
        {"the cycling switched off", [] { presentation.palette_cycling = 0; }},
        {"the cycling's frame counter", [] { presentation.cycle_frame_counter++; }},
        {"the cycling's direction", [] { presentation.cycle_direction = -1; }},
        {"the palette's first red", [] { presentation.work_palette[0].r = 63; }},
        {"the palette's last blue", [] { presentation.work_palette[255].b = 0; }},
        {"the screen's first pixel", [] { putpixel(screen, 0, 0, 10); }},
        {"the screen's last pixel", [] { putpixel(screen, screen->w - 1, screen->h - 1, 10); }},
        {"no campaign seen", [] { forget_run(); }},
    };
    // i is captured by value: the function runs long after this loop has ended.
    for (int i = 0; i < CYCLE_CHANNELS; i++)
        changes.push_back({"cycling channel " + std::to_string(i), [i] { presentation.cycle_channels[i]++; }});
    for (int slot = 1; slot <= 5; slot++) {
        const std::string name = "slot" + std::to_string(slot) + ".dat";
        changes.push_back({name + ", its last byte", [name] {
                               // Opened for reading and writing so that the file is not emptied.
                               // Offset 17 is the last of the 18 bytes, so this fails if the
                               // digest leaves out a file's tail, while the length stays as it
                               // was.
                               std::fstream file(name, std::ios::binary | std::ios::in | std::ios::out);
                               file.seekp(17);
                               file.put('x');
                           }});
        // Appending leaves the first 18 bytes alone and makes the file 19 long, so bytes beyond a
        // slot's usual size have to count too.
        changes.push_back({name + ", a byte more", [name] { std::ofstream(name, std::ios::app) << 'x'; }});
        changes.push_back({name + " removed", [name] { std::remove(name.c_str()); }});
    }
    for (int p = 0; p < 2; p++) {
        const std::string who = p == 0 ? "the first " : "the second ";
        duel_player_record &r = duel_player[p];
        duel_ship &s = duel.ships[p];
        // The table of pointers lives for one turn of the loop, but the pointers lead to members
        // of duel_player, which outlive it. Each function copies its pointer under the name field,
        // since it is the pointer, not the table, that must last.
        const std::pair<const char *, int16_t *> player_fields[] = {
            {"slot", &r.slot}, {"firepower", &r.firepower}, {"defence", &r.defence},
            {"shield unlocked", &r.shield_unlocked}, {"laser unlocked", &r.laser_unlocked}};
        for (const auto &[name, field] : player_fields)
            changes.push_back({who + "player's " + name, [field = field] { ++*field; }});
        const std::pair<const char *, int32_t *> ship_fields[] = {
            {"x", &s.x}, {"y", &s.y}, {"facing", &s.facing}, {"moving", &s.moving},
            {"engine sound", &s.engine_sound_on}, {"health", &s.health}, {"shot direction", &s.shot_direction},
            {"shot x", &s.shot_x}, {"shot y", &s.shot_y}, {"destroyed", &s.destroyed}};
        for (const auto &[name, field] : ship_fields)
            changes.push_back({who + "ship's " + name, [field = field] { ++*field; }});
        changes.push_back({who + "shield on", [p] { duel.shield_active[p].set(0); }});
        // The energies set here, 16, differ from what set_up gives: 7 and 8 for the shields, 9 and
        // 10 for the lasers.
        changes.push_back({who + "shield energy", [p] { duel.shield_energy[p].set(16); }});
        changes.push_back({who + "laser energy", [p] { duel.laser_energy[p].set(16); }});
        changes.push_back({who + "laser direction", [p] { duel.laser_direction[p] = 1; }});
        changes.push_back({who + "wins", [p] { duel.wins[p]++; }});
    }
    // The campaign's values, each changed in the state observe_run keeps.
    auto campaign_change = [&](const std::string &name, std::function<void(campaign_state &)> edit) {
        changes.push_back({"the campaign's " + name, [&f, edit] {
                               edit(f.campaign);
                               f.see_campaign();
                           }});
    };
    campaign_change("tick", [](campaign_state &s) { s.tick++; });
    campaign_change("health", [](campaign_state &s) { s.health--; });
    campaign_change("ship x", [](campaign_state &s) { s.ship_x++; });
    campaign_change("ship y", [](campaign_state &s) { s.ship_y++; });
    campaign_change("ship destroyed", [](campaign_state &s) { s.ship_destroyed = true; });
    campaign_change("enemy count", [](campaign_state &s) { s.enemy_count++; });
    // The first and the last enemy stand for the array: a digest that stopped short of its end, or
    // began after its start, would miss one of them.
    for (int i : {0, MAX_ENEMIES - 1}) {
        const std::string e = "enemy " + std::to_string(i) + " ";
        campaign_change(e + "kind", [i](campaign_state &s) { s.enemies[i].kind++; });
        campaign_change(e + "x", [i](campaign_state &s) { s.enemies[i].x++; });
        campaign_change(e + "y", [i](campaign_state &s) { s.enemies[i].y++; });
        campaign_change(e + "shot x", [i](campaign_state &s) { s.enemies[i].shot_x++; });
        campaign_change(e + "shot y", [i](campaign_state &s) { s.enemies[i].shot_y++; });
        campaign_change(e + "direction", [i](campaign_state &s) { s.enemies[i].moving_left = false; });
    }
    campaign_change("shot", [](campaign_state &s) { s.shot_active = false; });
    campaign_change("shot x", [](campaign_state &s) { s.shot_x++; });
    campaign_change("shot y", [](campaign_state &s) { s.shot_y++; });
    campaign_change("explosion frame", [](campaign_state &s) { s.explosion_frame++; });
    campaign_change("explosion x", [](campaign_state &s) { s.explosion_x++; });
    campaign_change("explosion y", [](campaign_state &s) { s.explosion_y++; });
    campaign_change("scroll row", [](campaign_state &s) { s.scroll_row++; });
    campaign_change("scroll flip", [](campaign_state &s) { s.scroll_flipped = false; });
    campaign_change("half step", [](campaign_state &s) { s.half_step = false; });
    campaign_change("boss active", [](campaign_state &s) { s.boss_active = false; });
    campaign_change("boss x", [](campaign_state &s) { s.boss_x++; });
    campaign_change("boss y", [](campaign_state &s) { s.boss_y++; });
    campaign_change("boss strength", [](campaign_state &s) { s.boss_hp -= 10; });
    campaign_change("boss state", [](campaign_state &s) { s.boss_state++; });
    campaign_change("boss direction", [](campaign_state &s) { s.boss_moving_left = false; });
    campaign_change("bomb x", [](campaign_state &s) { s.bomb_x++; });
    campaign_change("bomb y", [](campaign_state &s) { s.bomb_y++; });
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        campaign_change("fan shot " + std::to_string(i) + " x", [i](campaign_state &s) { s.fan_x[i]++; });
        campaign_change("fan shot " + std::to_string(i) + " y", [i](campaign_state &s) { s.fan_y[i]++; });
    }

    // Unequal figures for frames and polls, passed to each call below, so that a difference in the
    // digest comes from the state and not from them.
    const long FRAMES = 1234;
    const uint64_t POLLS = 5678;
    f.set_up();
    const run_summary before = summarise_run(FRAMES, POLLS);
    // The figures of the summary line: the profile's, the campaign's last health, the duel's wins.
    EXPECT_EQ(before.line(), "frames 1234 mission 3 score 12345 health 40 wins 2:3 digest " + digest_text(before.digest));
    // With no campaign kept there is no health to show, and the line has "-" in its place.
    forget_run();
    // 49 characters reach up to the first player's wins. The rest is left out because the digest
    // at the end of the line differs once the campaign is forgotten.
    EXPECT_EQ(summarise_run(FRAMES, POLLS).line().substr(0, 49), "frames 1234 mission 3 score 12345 health - wins 2");
    // The same state, the same digest.
    f.set_up();
    // The checks below rest on this one: if setting the same state twice gave two digests, each
    // change would seem to be covered.
    EXPECT_EQ(summarise_run(FRAMES, POLLS).digest, before.digest);
    EXPECT_NE(summarise_run(FRAMES + 1, POLLS).digest, before.digest) << "the frames";
    EXPECT_NE(summarise_run(FRAMES, POLLS + 1).digest, before.digest) << "the polls";
    // The state is set anew before each change, so exactly one value differs from the state that
    // gave before.digest.
    for (const change &ch : changes) {
        f.set_up();
        ch.apply();
        EXPECT_NE(summarise_run(FRAMES, POLLS).digest, before.digest) << ch.name;
    }
}
