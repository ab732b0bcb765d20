#include "replay/replay_file.h"

#include <cstring>

bool operator<(const replay_position &a, const replay_position &b)
{
    return a.poll != b.poll ? a.poll < b.poll : a.call < b.call;
}

bool operator==(const replay_position &a, const replay_position &b)
{
    return a.poll == b.poll && a.call == b.call;
}

uint64_t replay_record::total_polls() const
{
    uint64_t polls = 0;
    for (const replay_input_run &run : inputs)
        polls += run.polls;
    return polls;
}

void replay_record::add_poll(uint16_t input)
{
    if (!inputs.empty() && inputs.back().input == input)
        inputs.back().polls++;
    else
        inputs.push_back(replay_input_run{input, 1});
}

namespace {

void put_bytes(std::string &out, uint64_t value, int count)
{
    for (int i = 0; i < count; i++)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put_number(std::string &out, uint64_t value)
{
    do {
        uint8_t byte = value & 0x7f;
        value >>= 7;
        out.push_back(static_cast<char>(value ? byte | 0x80 : byte));
    } while (value);
}

// Reads the recording front to back; the first fault stops it.
class reader {
public:
    explicit reader(const std::string &b) : bytes(b) {}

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
        if (!need(length))
            return false;
        out.assign(bytes, at, length);
        at += length;
        return true;
    }

    // A list length, refused when no recording could be that long.
    bool count(uint64_t &value, const char *what)
    {
        if (!number(value))
            return false;
        if (value > REPLAY_MAX_ENTRIES)
            return fail(std::string("an impossible number of ") + what + " (" + std::to_string(value) + ")");
        return true;
    }

    bool fail(const std::string &why)
    {
        if (fault.empty())
            fault = why;
        return false;
    }

    size_t left() const { return bytes.size() - at; }
    std::string fault;

private:
    bool need(size_t count)
    {
        if (left() < count)
            return fail("cut short");
        return true;
    }

    const std::string &bytes;
    size_t at = 0;
};

bool decode(reader &in, replay_record &r)
{
    uint64_t value;
    if (!in.fixed(value, 2))
        return false;
    if (value != REPLAY_FORMAT_VERSION)
        return in.fail("recorded in format version " + std::to_string(value) + ", this game reads version " +
                       std::to_string(REPLAY_FORMAT_VERSION));

    if (!in.fixed(value, 1))
        return false;
    if (value > REPLAY_VERSION_MAX)
        return in.fail("an impossible length of the game version (" + std::to_string(value) + " bytes)");
    if (!in.text(r.game_version, value))
        return false;
    if (!in.fixed(value, 4))
        return false;
    r.start_seed = static_cast<uint32_t>(value);

    for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
        if (!in.fixed(value, 1))
            return false;
        r.slot_present[slot] = value != REPLAY_NO_SLOT;
        r.slot_bytes[slot].clear();
        if (!r.slot_present[slot])
            continue;
        if (value > REPLAY_SLOT_BYTES)
            return in.fail("an impossible length of slot " + std::to_string(slot + 1) + " (" + std::to_string(value) +
                           " bytes)");
        if (!in.text(r.slot_bytes[slot], value))
            return false;
    }

    uint64_t count;
    if (!in.count(count, "seeds"))
        return false;
    for (uint64_t i = 0; i < count; i++) {
        if (!in.fixed(value, 4))
            return false;
        r.seeds.push_back(static_cast<uint32_t>(value));
    }

    if (!in.count(count, "energy ticks"))
        return false;
    replay_position tick;
    for (uint64_t i = 0; i < count; i++) {
        uint64_t polls_on;
        if (!in.number(polls_on) || !in.number(tick.call))
            return false;
        if (polls_on > UINT32_MAX)
            return in.fail("an energy tick " + std::to_string(polls_on) + " polls after the one before");
        tick.poll += polls_on;
        if (!r.ticks.empty() && tick < r.ticks.back())
            return in.fail("energy ticks out of order");
        r.ticks.push_back(tick);
    }

    if (!in.count(count, "input runs"))
        return false;
    uint64_t polls = 0;
    for (uint64_t i = 0; i < count; i++) {
        replay_input_run run;
        if (!in.fixed(value, 2) || !in.number(run.polls))
            return false;
        run.input = static_cast<uint16_t>(value);
        if (value >> REPLAY_INPUT_BITS)
            return in.fail("an input that no controls make (" + std::to_string(value) + ")");
        if (run.polls == 0 || run.polls > UINT32_MAX)
            return in.fail("an impossible length of an input run (" + std::to_string(run.polls) + " polls)");
        polls += run.polls;
        r.inputs.push_back(run);
    }

    if (!in.fixed(value, 1))
        return false;
    if (value > static_cast<uint64_t>(replay_ending::LEFT))
        return in.fail("an ending that is none (" + std::to_string(value) + ")");
    r.ending = static_cast<replay_ending>(value);
    if (!in.number(r.end.poll) || !in.number(r.end.call))
        return false;
    if (r.end.poll != polls)
        return in.fail("an end at poll " + std::to_string(r.end.poll) + " of a run of " + std::to_string(polls) +
                       " polls");
    if (!r.ticks.empty() && r.end < r.ticks.back())
        return in.fail("an energy tick after the end");
    if (!in.fixed(value, 1))
        return false;
    if (value > REPLAY_OPPONENT_MAX)
        return in.fail("a second player that is none (" + std::to_string(value) + ")");
    r.opponent = static_cast<uint8_t>(value);
    if (!in.fixed(r.digest, 8))
        return false;
    if (in.left() > 0)
        return in.fail("bytes after the digest (" + std::to_string(in.left()) + ")");
    return true;
}

} // namespace

std::string encode_replay(const replay_record &r)
{
    std::string out(REPLAY_MAGIC, sizeof REPLAY_MAGIC);
    put_bytes(out, REPLAY_FORMAT_VERSION, 2);
    std::string version = r.game_version.substr(0, REPLAY_VERSION_MAX);
    put_bytes(out, version.size(), 1);
    out += version;
    put_bytes(out, r.start_seed, 4);
    for (int slot = 0; slot < REPLAY_SLOTS; slot++) {
        if (!r.slot_present[slot]) {
            put_bytes(out, REPLAY_NO_SLOT, 1);
            continue;
        }
        std::string bytes = r.slot_bytes[slot].substr(0, REPLAY_SLOT_BYTES);
        put_bytes(out, bytes.size(), 1);
        out += bytes;
    }
    put_number(out, r.seeds.size());
    for (uint32_t seed : r.seeds)
        put_bytes(out, seed, 4);
    put_number(out, r.ticks.size());
    uint64_t poll = 0;
    for (const replay_position &tick : r.ticks) {
        put_number(out, tick.poll - poll);
        put_number(out, tick.call);
        poll = tick.poll;
    }
    put_number(out, r.inputs.size());
    for (const replay_input_run &run : r.inputs) {
        put_bytes(out, run.input, 2);
        put_number(out, run.polls);
    }
    put_bytes(out, static_cast<uint8_t>(r.ending), 1);
    put_number(out, r.end.poll);
    put_number(out, r.end.call);
    put_bytes(out, r.opponent, 1);
    put_bytes(out, r.digest, 8);
    return out;
}

bool decode_replay(const std::string &bytes, replay_record &record, std::string &fault)
{
    record = replay_record{};
    // A file that stops inside the magic was cut short; one that differs in it is something else.
    const size_t compared = bytes.size() < sizeof REPLAY_MAGIC ? bytes.size() : sizeof REPLAY_MAGIC;
    if (std::memcmp(bytes.data(), REPLAY_MAGIC, compared) != 0) {
        fault = "not a Veltrano recording";
        return false;
    }
    if (bytes.size() < sizeof REPLAY_MAGIC) {
        fault = bytes.empty() ? "empty" : "cut short";
        return false;
    }
    const std::string body = bytes.substr(sizeof REPLAY_MAGIC);
    reader in(body);
    if (decode(in, record))
        return true;
    fault = in.fault;
    record = replay_record{};
    return false;
}

std::string digest_text(uint64_t digest)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; i--, digest >>= 4)
        text[i] = DIGITS[digest & 0xf];
    return text;
}

bool parse_digest(const std::string &text, uint64_t &digest)
{
    if (text.size() != 16)
        return false;
    digest = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        digest = digest << 4 | static_cast<uint64_t>(v);
    }
    return true;
}
