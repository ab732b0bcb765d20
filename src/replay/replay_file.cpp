/*
 * Turns a replay_record into the bytes of a recording and back. On the way out, one replay_writer
 * emits the header, then each second in ascending order, then the online entry and the end; its
 * counters remember how much of each vector is already out, so every piece holds only what is new.
 * On the way in, decode_replay checks magic, size and version, then hands a single reader to
 * read_header and entries_reader, which share its position and its first fault. A read that fails
 * returns false up the whole chain. When the bytes run out after at least one second of play, the
 * record is rolled back to that second instead of being refused.
 */
#include "replay/replay_file.h"

#include <cstring>
#include <utility>

// The poll decides first and the call only breaks ties, so {3, 9} comes before {4, 0}.
bool operator<(const replay_position &a, const replay_position &b)
{
    return a.poll != b.poll ? a.poll < b.poll : a.call < b.call;
}

bool operator==(const replay_position &a, const replay_position &b)
{
    return a.poll == b.poll && a.call == b.call;
}

// Adds up the run lengths, so runs of 3 and 5 polls give 8; the cost grows with the number of
// runs, not of polls.
uint64_t replay_record::total_polls() const
{
    uint64_t polls = 0;
    for (const replay_input_run &run : inputs)
        polls += run.polls;
    return polls;
}

// Inputs 4, 4, 7 become the runs {4, 2} and {7, 1}. Only the last run is ever lengthened, and
// replay_writer depends on that: it remembers a place in the runs and does not return to earlier
// ones.
void replay_record::add_poll(uint16_t input)
{
    if (!inputs.empty() && inputs.back().input == input)
        inputs.back().polls++;
    else
        inputs.push_back(replay_input_run{input, 1});
}

namespace {

// Low byte first, so 0x0102 in 2 bytes goes out as 02 01. Bits above count bytes are dropped
// without notice, and count must not exceed 8, the width of the value.
void put_bytes(std::string &out, uint64_t value, int count)
{
    for (int i = 0; i < count; i++)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put_number(std::string &out, uint64_t value)
{
    // The test stands at the end so that zero still gets its one byte. The top bit says that more
    // follows: 300 gives 44 with the top bit set (ac), then 2 (02).
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        out.push_back(static_cast<char>(value ? byte | 0x80 : byte));
    } while (value);
}

// Both lengths take one byte, so the caller keeps them within the reader's limits. The name must
// not be empty, because a zero length there ends the header.
void put_field(std::string &out, const std::string &name, const std::string &value)
{
    put_bytes(out, name.size(), 1);
    out += name;
    put_bytes(out, value.size(), 1);
    out += value;
}

std::string fixed_bytes(uint64_t value, int count)
{
    std::string out;
    put_bytes(out, value, count);
    return out;
}

// Slots count from 0 in memory and from 1 in the file: slot 0 is "slot1". The reader compares
// names with this same function.
std::string slot_field(int slot)
{
    return "slot" + std::to_string(slot + 1);
}

// The longest field name and value of the header.
constexpr size_t FIELD_NAME_MAX = 16;
// The reader checks a length against these limits before it takes the bytes.
constexpr size_t FIELD_VALUE_MAX = 64;

// The entries' tags.
constexpr char TAG_INPUT = 'i';
constexpr char TAG_SEED = 's';
constexpr char TAG_TICK = 't';
constexpr char TAG_SECOND = 'c';
constexpr char TAG_END = 'e';
constexpr char TAG_ONLINE = 'o';

} // namespace

// Touches none of the writer's counters. Texts are cut to the limits read_header enforces, so an
// overlong version or slot does not make the file unreadable.
std::string replay_writer::header(const replay_record &r)
{
    std::string out(REPLAY_MAGIC, sizeof REPLAY_MAGIC);
    // The version stands before the fields so that a reader of another layout can refuse the file
    // before it interprets any of them.
    put_bytes(out, REPLAY_FORMAT_VERSION, 2);
    put_field(out, "game", r.game_version.substr(0, REPLAY_VERSION_MAX));
    put_field(out, "datafile", fixed_bytes(r.datafile_digest, 8));
    put_field(out, "calls", fixed_bytes(r.calls_layout, 4));
    put_field(out, "seed", fixed_bytes(r.start_seed, 4));
    // An absent slot gets no field, while a slot file that is there but empty gets one with a
    // value of length 0; the two stay distinct when read back.
    for (int slot = 0; slot < REPLAY_SLOTS; slot++)
        if (r.slot_present[slot])
            put_field(out, slot_field(slot), r.slot_bytes[slot].substr(0, REPLAY_SLOT_BYTES));
    // This byte stands where the next name's length would, and so ends the header.
    put_bytes(out, 0, 1);
    return out;
}

// Writes seeds, then ticks, then input runs, each from where the last call stopped. A null
// `before` lets all remaining ticks out.
void replay_writer::entries_up_to(std::string &out, const replay_record &r, const replay_position *before,
                                  uint64_t polls)
{
    // Seeds carry no position, so all that are known go out at once; with a complete record the
    // first call takes them all.
    for (; seeds_written < r.seeds.size(); seeds_written++) {
        out.push_back(TAG_SEED);
        put_bytes(out, r.seeds[seeds_written], 4);
    }
    // Strictly before: a tick at the very position of a second goes out after it. The reader holds
    // both sides to this, refusing a tick before a second unless it is earlier, but allowing an
    // equal one behind it.
    for (; ticks_written < r.ticks.size() && (!before || r.ticks[ticks_written] < *before); ticks_written++) {
        const replay_position &tick = r.ticks[ticks_written];
        out.push_back(TAG_TICK);
        // Only the poll is written as a difference; the call stays absolute. Ticks at polls 10 and
        // 25 are written as 10 and 15. The last poll carries over from one call to the next, as
        // tick_poll does in the reader.
        put_number(out, tick.poll - last_tick_poll);
        put_number(out, tick.call);
        last_tick_poll = tick.poll;
    }
    // One run may be split over several entries. If 100 polls of a 150 poll run lie before a
    // second, 100 go out now and 50 after it, and the reader joins them again.
    while (polls_written < polls && next_run < r.inputs.size()) {
        const replay_input_run &run = r.inputs[next_run];
        // This must come before the used-up check below, which would take a run of zero polls for
        // finished and leave no entry for it.
        if (run.polls == 0) {
            // A run that cannot be, written as it is (for the reader's tests).
            out.push_back(TAG_INPUT);
            put_bytes(out, run.input, 2);
            put_number(out, 0);
            next_run++;
            continue;
        }
        // On the last run the place is kept even when all of it is out. If 100 polls are written
        // and add_poll then lengthens it to 130, the next call writes the other 30.
        if (used_of_run >= run.polls) {
            // The last run may still grow while the run is being recorded.
            if (next_run + 1 >= r.inputs.size())
                break;
            next_run++;
            used_of_run = 0;
            continue;
        }
        uint64_t take = run.polls - used_of_run;
        // The loop's condition keeps polls above polls_written, so the difference cannot wrap,
        // even with the UINT64_MAX that end passes.
        if (take > polls - polls_written)
            take = polls - polls_written;
        out.push_back(TAG_INPUT);
        put_bytes(out, run.input, 2);
        put_number(out, take);
        polls_written += take;
        used_of_run += take;
    }
}

// Call it once for each index, in ascending order, because each call moves the counters on.
std::string replay_writer::second(const replay_record &r, size_t index)
{
    std::string out;
    const replay_second &s = r.seconds[index];
    // The reader rebuilds the second's poll from the input polls before it, so exactly
    // polls_before must be out here. A second at {200, 0} has 199 polls written and is read as 199
    // + 1; one at {200, 3} has 200 and is read as 200.
    entries_up_to(out, r, &s.at, polls_before(s.at));
    out.push_back(TAG_SECOND);
    put_number(out, s.at.call);
    put_bytes(out, s.digest, 8);
    return out;
}

std::string replay_writer::end(const replay_record &r)
{
    std::string out;
    // No limit on ticks or polls: whatever came after the last second goes out, and the reader
    // derives the end's poll from it.
    entries_up_to(out, r, nullptr, UINT64_MAX);
    out.push_back(TAG_END);
    // An ending of CUT must not get here, since the reader refuses its number; encode_replay
    // leaves the end out for it.
    put_bytes(out, static_cast<uint8_t>(r.ending), 1);
    put_number(out, r.end.call);
    put_number(out, r.frames);
    put_bytes(out, r.played, 1);
    put_bytes(out, r.opponent, 1);
    std::string result = r.result.substr(0, REPLAY_RESULT_MAX);
    put_bytes(out, result.size(), 1);
    out += result;
    put_bytes(out, r.digest, 8);
    return out;
}

// Uses none of the counters, so it may stand between any two pieces after the header, but not
// behind the end.
std::string replay_writer::online(const replay_record &r)
{
    const replay_online &o = r.online;
    std::string out(1, TAG_ONLINE);
    put_bytes(out, o.hosting ? 1 : 0, 1);
    for (int player = 0; player < 2; player++)
        for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
            const std::string bytes = o.slot_bytes[player][slot].substr(0, REPLAY_SLOT_BYTES);
            // The length is stored one higher to tell absent from empty: 0 is no file, 1 an empty
            // one, 19 the full 18 bytes.
            put_bytes(out, o.slot_present[player][slot] ? bytes.size() + 1 : 0, 1);
            if (o.slot_present[player][slot])
                out += bytes;
        }
    put_number(out, o.fight_ends.size());
    for (uint64_t digest : o.fight_ends)
        put_bytes(out, digest, 8);
    put_bytes(out, static_cast<uint8_t>(o.ending), 1);
    // read_online tests the same two endings to know whether a place follows; the conditions must
    // change together.
    if (o.ending == replay_online_end::IN_CALL || o.ending == replay_online_end::AFTER_CALL) {
        put_number(out, o.at.poll);
        put_number(out, o.at.call);
    }
    const std::string line = o.line.substr(0, REPLAY_ONLINE_LINE_MAX);
    put_number(out, line.size());
    out += line;
    return out;
}

namespace {

// Reads the recording front to back; the first fault stops it.
class reader {
public:
    // Keeps a reference, so the string must outlive the reader. `from` must not lie past its end,
    // or left() would wrap.
    explicit reader(const std::string &b, size_t from) : bytes(b), at(from) {}

    // The inverse of put_bytes, for a count of at most 8. Each char goes through uint8_t first,
    // since a negative one would otherwise fill the higher bits. When too few bytes are left,
    // neither value nor position changes.
    bool fixed(uint64_t &value, int count)
    {
        if (!need(count))
            return false;
        value = 0;
        for (int i = 0; i < count; i++)
            value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
        at += count;
        return true;
    }

    // Reads what put_number writes: ac 02 gives 44 + (2 << 7) = 300. Needless zero groups are
    // accepted, so 80 00 also reads as 0.
    bool number(uint64_t &value)
    {
        value = 0;
        for (int shift = 0;; shift += 7) {
            if (!need(1))
                return false;
            uint8_t byte = static_cast<uint8_t>(bytes[at++]);
            // Ten bytes carry 64 bits; more, or bits beyond them, make no number.
            if (shift == 63 && byte > 1)
                return fail("a number too large to be");
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
            if (shift == 63)
                return fail("a number too large to be");
        }
    }

    bool text(std::string &out, size_t length)
    {
        // Checked before the copy, so an enormous length from the file allocates nothing.
        if (!need(length))
            return false;
        out.assign(bytes, at, length);
        at += length;
        return true;
    }

    // Returns false so that a caller can report and leave in one statement. A later fault does not
    // replace the first, which is the one nearest the cause.
    bool fail(const std::string &why)
    {
        if (fault.empty())
            fault = why;
        return false;
    }

    size_t left() const { return bytes.size() - at; }
    // Compares with the exact words need() reports; change them in both places, or cut files will
    // no longer be read up to their last second.
    bool cut() const { return fault == "cut short"; }
    std::string fault;

private:
    // Every read passes through here before it moves `at`, which therefore never passes the end.
    bool need(size_t count)
    {
        if (left() < count)
            return fail("cut short");
        return true;
    }

    const std::string &bytes;
    size_t at;
};

std::string decimal(uint64_t value)
{
    return std::to_string(value);
}

// Takes the fields in any order. The record must be fresh, because slot_present also serves to
// notice a slot given twice.
bool read_header(reader &in, replay_record &r)
{
    bool seen_game = false, seen_datafile = false, seen_calls = false, seen_seed = false;
    for (;;) {
        uint64_t length;
        if (!in.fixed(length, 1))
            return false;
        if (length == 0)
            break;
        std::string name, value;
        if (length > FIELD_NAME_MAX)
            return in.fail("an impossible length of a field name (" + decimal(length) + " bytes)");
        // `length` first holds the name's length and is then overwritten with the value's.
        if (!in.text(name, length) || !in.fixed(length, 1))
            return false;
        if (length > FIELD_VALUE_MAX)
            return in.fail("an impossible length of the field " + name + " (" + decimal(length) + " bytes)");
        if (!in.text(value, length))
            return false;
        // Worked out for every field, though only the numeric ones use it, after size_is has
        // confirmed their width.
        uint64_t number = 0;
        for (size_t i = 0; i < value.size() && i < 8; i++)
            number |= static_cast<uint64_t>(static_cast<uint8_t>(value[i])) << (8 * i);
        auto once = [&](bool &seen) {
            if (seen)
                return in.fail("the field " + name + " twice");
            seen = true;
            return true;
        };
        auto size_is = [&](size_t size) {
            return value.size() == size || in.fail("an impossible length of the field " + name + " (" +
                                                   decimal(value.size()) + " bytes)");
        };
        // "slot3" gives 2; "slot0" and "slot6" match nothing and end up refused as unknown.
        int slot = -1;
        for (int s = 0; s < REPLAY_SLOTS; s++)
            if (name == slot_field(s))
                slot = s;
        if (name == "game") {
            if (!once(seen_game))
                return false;
            if (value.size() > REPLAY_VERSION_MAX)
                return in.fail("an impossible length of the game version (" + decimal(value.size()) + " bytes)");
            r.game_version = value;
        } else if (name == "datafile") {
            if (!once(seen_datafile) || !size_is(8))
                return false;
            r.datafile_digest = number;
        } else if (name == "calls") {
            if (!once(seen_calls) || !size_is(4))
                return false;
            r.calls_layout = static_cast<uint32_t>(number);
        } else if (name == "seed") {
            if (!once(seen_seed) || !size_is(4))
                return false;
            r.start_seed = static_cast<uint32_t>(number);
        } else if (slot >= 0) {
            if (r.slot_present[slot])
                return in.fail("the field " + name + " twice");
            if (value.size() > REPLAY_SLOT_BYTES)
                return in.fail("an impossible length of slot " + decimal(slot + 1) + " (" + decimal(value.size()) +
                               " bytes)");
            r.slot_present[slot] = true;
            r.slot_bytes[slot] = value;
        } else {
            return in.fail("a field this game does not know (" + name + ")");
        }
    }
    // Since order is free, a missing field shows only after the closing zero. Slots are not asked
    // for, as a run may start without them.
    for (auto [seen, name] : {std::pair<bool, const char *>{seen_game, "game"}, {seen_datafile, "datafile"},
                              {seen_calls, "calls"}, {seen_seed, "seed"}})
        if (!seen)
            return in.fail(std::string("no field ") + name + " in the header");
    return true;
}

// How far the entries had come at the last second: a file cut short is read up to there.
struct entries_kept {
    size_t seeds = 0, ticks = 0, runs = 0;
    // A count of runs is not enough, because a later entry with the same input lengthens the last
    // run in place. If it had 150 polls at the second and 20 more were joined to it, the cut must
    // bring back 150.
    uint64_t polls_of_last_run = 0;
};

// The online duel's entry; false when the file stops inside it or it is none.
bool read_online(reader &in, replay_online &o)
{
    if (o.played)
        return in.fail("two online duels in one run");
    uint64_t value;
    if (!in.fixed(value, 1))
        return false;
    if (value > 1)
        return in.fail("an online duel neither hosted nor joined (" + decimal(value) + ")");
    o.hosting = value == 1;
    for (int player = 0; player < 2; player++)
        for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
            if (!in.fixed(value, 1))
                return false;
            if (value > REPLAY_SLOT_BYTES + 1)
                return in.fail("an impossible length of an online player's slot (" + decimal(value) + ")");
            o.slot_present[player][slot] = value > 0;
            if (value > 0 && !in.text(o.slot_bytes[player][slot], value - 1))
                return false;
        }
    uint64_t fights;
    if (!in.number(fights))
        return false;
    if (fights > REPLAY_MAX_SECONDS)
        return in.fail("more fights than a day of play holds (" + decimal(fights) + ")");
    // The digests are appended one by one as they are read, so a false count ends at the missing
    // bytes without reserving room for it.
    for (uint64_t i = 0; i < fights; i++) {
        if (!in.fixed(value, 8))
            return false;
        o.fight_ends.push_back(value);
    }
    if (!in.fixed(value, 1))
        return false;
    if (value > static_cast<uint64_t>(replay_online_end::LEFT))
        return in.fail("an online duel that ended in no way there is (" + decimal(value) + ")");
    o.ending = static_cast<replay_online_end>(value);
    if (o.ending == replay_online_end::IN_CALL || o.ending == replay_online_end::AFTER_CALL) {
        if (!in.number(o.at.poll) || !in.number(o.at.call))
            return false;
        if (o.at.poll > REPLAY_MAX_SECONDS * REPLAY_SECOND_POLLS)
            return in.fail("an online duel that ended after more polls than a day of play holds (" +
                           decimal(o.at.poll) + ")");
    }
    uint64_t length;
    if (!in.number(length))
        return false;
    if (length > REPLAY_ONLINE_LINE_MAX)
        return in.fail("an impossible length of the online duel's line (" + decimal(length) + " bytes)");
    if (!in.text(o.line, length))
        return false;
    // Set last, so that an entry broken off half way leaves it false and cut_at_last_second can
    // discard the parts already filled in.
    o.played = true;
    return true;
}

// Reads the entries after the header, up to the end entry or where the file
// stops. Each kind of entry has a reader of its own, called after the tag; a
// reader returns false when the file stops inside its entry or the entry is
// bad (the fault says which).
class entries_reader {
public:
    // Serves for one pass only: its counts start at zero and must match an empty record.
    entries_reader(reader &from, replay_record &record) : in(from), r(record) {}

    // True when the entries were read to the end entry, or up to the last
    // second of play of a file cut short.
    bool read();

private:
    bool input();
    bool seed();
    bool tick();
    bool second();
    bool end();
    // Where the reading stopped before the end entry: true when the file was
    // cut short after a second of play, the record then holding the run up to it.
    bool cut_at_last_second();

    reader &in;
    replay_record &r;
    uint64_t polls = 0;            // polls read so far
    uint64_t polls_at_second = 0;  // of which before the last second
    uint64_t tick_poll = 0;        // the poll of the last tick read
    entries_kept kept;
};

bool entries_reader::read()
{
    for (;;) {
        uint64_t tag;
        if (!in.fixed(tag, 1))
            return cut_at_last_second();
        bool read_whole;
        switch (tag) {
        case TAG_INPUT:
            read_whole = input();
            break;
        case TAG_SEED:
            read_whole = seed();
            break;
        case TAG_TICK:
            read_whole = tick();
            break;
        case TAG_SECOND:
            read_whole = second();
            break;
        case TAG_ONLINE:
            read_whole = read_online(in, r.online);
            break;
        case TAG_END:
            // A false from end() may mean a cut or a bad entry; cut_at_last_second tells them
            // apart by the fault and resets what a half-read end has set.
            return end() || cut_at_last_second();
        default:
            return in.fail("an entry that is none (" + decimal(tag) + ")");
        }
        if (!read_whole)
            return cut_at_last_second();
    }
}

bool entries_reader::input()
{
    uint64_t value;
    replay_input_run run;
    if (!in.fixed(value, 2) || !in.number(run.polls))
        return false;
    run.input = static_cast<uint16_t>(value);
    if (value >> REPLAY_INPUT_BITS)
        return in.fail("an input that no controls make (" + decimal(value) + ")");
    // Bounding each run first also keeps the sum below from overflowing.
    if (run.polls == 0 || run.polls > REPLAY_SECOND_POLLS)
        return in.fail("an impossible length of an input run (" + decimal(run.polls) + " polls)");
    polls += run.polls;
    // The limit holds across entries: 150 and then 60 polls without a second between them make 210
    // and are refused.
    if (polls - polls_at_second > REPLAY_SECOND_POLLS)
        return in.fail("more polls than a second of play holds (" + decimal(polls - polls_at_second) + ")");
    // Joins what the writer split at a second, so the record has the same runs that add_poll would
    // build.
    if (!r.inputs.empty() && r.inputs.back().input == run.input)
        r.inputs.back().polls += run.polls;
    else
        r.inputs.push_back(run);
    return true;
}

bool entries_reader::seed()
{
    uint64_t value;
    if (!in.fixed(value, 4))
        return false;
    if (r.seeds.size() >= REPLAY_MAX_SECONDS)
        return in.fail("more seeds than a day of play draws");
    r.seeds.push_back(static_cast<uint32_t>(value));
    return true;
}

bool entries_reader::tick()
{
    uint64_t polls_on;
    replay_position tick;
    if (!in.number(polls_on) || !in.number(tick.call))
        return false;
    if (polls_on > REPLAY_MAX_SECONDS * REPLAY_SECOND_POLLS)
        return in.fail("an energy tick " + decimal(polls_on) + " polls after the one before");
    tick.poll = tick_poll + polls_on;
    // The poll cannot go back, as the difference is unsigned; this catches a smaller call at the
    // same poll, such as {5, 2} after {5, 3}.
    if (!r.ticks.empty() && tick < r.ticks.back())
        return in.fail("energy ticks out of order");
    if (!r.seconds.empty() && tick < r.seconds.back().at)
        return in.fail("an energy tick before the second it follows");
    if (r.ticks.size() >= REPLAY_MAX_SECONDS)
        return in.fail("more energy ticks than a day of play holds");
    tick_poll = tick.poll;
    r.ticks.push_back(tick);
    return true;
}

bool entries_reader::second()
{
    replay_second second;
    if (!in.number(second.at.call) || !in.fixed(second.digest, 8))
        return false;
    // A second at call 0 is taken as a poll begins, before that poll's input is written, hence the
    // one added.
    second.at.poll = second.at.call == 0 ? polls + 1 : polls;
    if (!r.seconds.empty() && !(r.seconds.back().at < second.at))
        return in.fail("a second of play that does not come after the one before");
    if (!r.ticks.empty() && !(r.ticks.back() < second.at))
        return in.fail("an energy tick after the second it comes before");
    if (r.seconds.size() >= REPLAY_MAX_SECONDS)
        return in.fail("more than a day of play");
    r.seconds.push_back(second);
    // The allowance of polls in input() starts afresh from here.
    polls_at_second = polls;
    // Taken once the second has passed every check, so a rollback returns to a state known to be
    // whole.
    kept = {r.seeds.size(), r.ticks.size(), r.inputs.size(), r.inputs.empty() ? 0 : r.inputs.back().polls};
    return true;
}

bool entries_reader::end()
{
    uint64_t value;
    if (!in.fixed(value, 1))
        return false;
    // CUT lies above LEFT and is refused: it exists in memory only.
    if (value > static_cast<uint64_t>(replay_ending::LEFT))
        return in.fail("an ending that is none (" + decimal(value) + ")");
    r.ending = static_cast<replay_ending>(value);
    uint64_t played, opponent, length;
    if (!in.number(r.end.call) || !in.number(r.frames) || !in.fixed(played, 1) || !in.fixed(opponent, 1) ||
        !in.fixed(length, 1))
        return false;
    r.end.poll = r.end.call == 0 ? polls + 1 : polls;
    // One second more is allowed for the unfinished one at the end: after 10 seconds, up to 660
    // frames.
    if (r.frames > (r.seconds.size() + 1) * REPLAY_SECOND_FRAMES)
        return in.fail("more frames (" + decimal(r.frames) + ") than its seconds of play hold");
    if (played > (REPLAY_PLAYED_CAMPAIGN | REPLAY_PLAYED_DUEL))
        return in.fail("an impossible account of what was played (" + decimal(played) + ")");
    r.played = static_cast<uint8_t>(played);
    if (opponent > REPLAY_OPPONENT_MAX)
        return in.fail("a second player that is none (" + decimal(opponent) + ")");
    r.opponent = static_cast<uint8_t>(opponent);
    if (length > REPLAY_RESULT_MAX)
        return in.fail("an impossible length of the result (" + decimal(length) + " bytes)");
    if (!in.text(r.result, length) || !in.fixed(r.digest, 8))
        return false;
    // Ending at the very call of the last second is allowed; only an earlier end is refused.
    if (!r.seconds.empty() && r.end < r.seconds.back().at)
        return in.fail("an end before its last second of play");
    if (!r.ticks.empty() && r.end < r.ticks.back())
        return in.fail("an energy tick after the end");
    if (in.left() > 0)
        return in.fail("bytes after the end (" + decimal(in.left()) + ")");
    return true;
}

bool entries_reader::cut_at_last_second()
{
    // The file stops before its end: the run was cut short. What came before
    // its last second is a run of its own; without one there is nothing. A
    // bad entry is no cut: its fault stands.
    if (!in.cut() || r.seconds.empty())
        return false;
    // These sizes were noted from the same vectors, which have only grown since, so resizing here
    // just drops the tail.
    r.seeds.resize(kept.seeds);
    r.ticks.resize(kept.ticks);
    r.inputs.resize(kept.runs);
    if (kept.runs > 0)
        r.inputs.back().polls = kept.polls_of_last_run;
    // An online entry read whole is kept even if it came after the last second; a partial one is
    // dropped.
    if (!r.online.played)
        r.online = replay_online{};
    r.ending = replay_ending::CUT;
    r.frames = 0;
    r.played = 0;
    r.opponent = 0;
    r.result.clear();
    // The last second stands in for the end, position and digest alike, since nothing later can be
    // vouched for.
    r.end = r.seconds.back().at;
    r.digest = r.seconds.back().digest;
    in.fault.clear();
    return true;
}

} // namespace

// A single writer makes all the pieces, as its counters must carry over. The online entry goes
// before the end because the reader refuses bytes behind it. For a CUT record, whatever lies after
// the last second is not written.
std::string encode_replay(const replay_record &r)
{
    replay_writer writer;
    std::string out = writer.header(r);
    for (size_t i = 0; i < r.seconds.size(); i++)
        out += writer.second(r, i);
    if (r.online.played)
        out += writer.online(r);
    if (r.ending != replay_ending::CUT)
        out += writer.end(r);
    return out;
}

bool decode_replay(const std::string &bytes, replay_record &record, std::string &fault)
{
    // Starting empty matters to the checks for repeated fields and for a second online duel.
    record = replay_record{};
    // A file that stops inside the magic was cut short; one that differs in it is something else.
    const size_t compared = bytes.size() < sizeof REPLAY_MAGIC ? bytes.size() : sizeof REPLAY_MAGIC;
    // "VELT" agrees as far as it goes and is reported below as cut short, while "VELX" is no
    // recording. With no bytes at all nothing is compared, and the test passes on to "empty".
    if (std::memcmp(bytes.data(), REPLAY_MAGIC, compared) != 0) {
        fault = "not a Veltrano recording";
        return false;
    }
    if (bytes.size() < sizeof REPLAY_MAGIC) {
        fault = bytes.empty() ? "empty" : "cut short";
        return false;
    }
    if (bytes.size() > REPLAY_MAX_BYTES) {
        fault = "larger than a day of play (" + decimal(bytes.size()) + " bytes)";
        return false;
    }
    reader in(bytes, sizeof REPLAY_MAGIC);
    uint64_t version;
    if (in.fixed(version, 2) && version != REPLAY_FORMAT_VERSION)
        in.fail("recorded in format version " + decimal(version) + ", this game reads version " +
                decimal(REPLAY_FORMAT_VERSION));
    // A cut inside the version or the header is a plain failure, since no second of play exists
    // yet to fall back on. On success `fault` is left as the caller had it.
    if (in.fault.empty() && read_header(in, record) && entries_reader(in, record).read())
        return true;
    fault = in.fault;
    // Drops what was read before the fault, so a failed call leaves no half-filled record.
    record = replay_record{};
    return false;
}

// Each byte is mixed in before the multiplication, which wraps at 64 bits. The cast keeps bytes
// from 0x80 up from being sign-extended, so the digest does not depend on whether char is signed.
// Empty input returns the starting value.
uint64_t bytes_digest(const std::string &bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}
