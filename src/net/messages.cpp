/*
 * Turns messages into bytes and back for the reliable channel. encode_message appends the fields
 * in a fixed order and decode_message reads them in the same order through a bounded reader, so a
 * change to one needs the same change in the other. The reader remembers its first failure, which
 * lets the decoder read several fields and check once at the end. Text is held to printable ASCII
 * by two helpers, one that replaces other bytes and one that refuses them.
 */
#include "net/messages.h"

namespace {

// Lowest byte first, whatever the machine's own order: 0x1234 in 4 bytes becomes 34 12 00 00.
// Higher bytes that do not fit are cut off.
void put(std::string &out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

void put_string(std::string &out, const std::string &s)
{
    put(out, s.size(), 4);
    out += s;
}

// Reads from a byte range, never past its end.
struct reader {
    const uint8_t *p;
    size_t left;
    bool ok = true;

    // A read that does not fit returns 0, moves nothing and clears `ok`, which no later read sets
    // again.
    uint64_t number(int bytes)
    {
        if (left < static_cast<size_t>(bytes)) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; i++)
            v |= static_cast<uint64_t>(p[i]) << (8 * i);
        p += bytes;
        left -= bytes;
        return v;
    }
    std::string string(size_t longest)
    {
        const uint64_t length = number(4);
        // The length comes from the other side, so it is held against both the field's limit and
        // the bytes left before anything is allocated or copied.
        if (!ok || length > longest || length > left) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char *>(p), length);
        p += length;
        left -= length;
        return s;
    }
};

bool printable(const std::string &s)
{
    for (char c : s)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

} // namespace

std::string printable_text(const std::string &text)
{
    std::string out = text;
    for (char &c : out)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return out;
}

std::vector<std::string> bounded_state_lines(const std::vector<std::string> &lines)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(MAX_STATE_LINES); i++)
        out.push_back(printable_text(lines[i].substr(0, MAX_STATE_LINE)));
    return out;
}

std::string encode_message(const net_message &m)
{
    std::string out = "VN";
    out.push_back(static_cast<char>(m.kind));
    switch (m.kind) {
    case message_kind::HELLO:
        // The greeting is written uncut. The reader refuses a version above 64 bytes, a slot file
        // above MAX_SLOT_FILE or too many slots, so the caller has to keep within those.
        put_string(out, m.hello.game_version);
        put(out, m.hello.datafile_digest, 8);
        put(out, m.hello.slots.size(), 1);
        for (const std::string &slot : m.hello.slots)
            put_string(out, slot);
        break;
    case message_kind::DIGEST:
        put(out, m.frame, 4);
        put(out, m.digest, 8);
        break;
    case message_kind::LEAVE:
        put(out, static_cast<uint8_t>(m.reason), 1);
        break;
    case message_kind::STATE: {
        // Bounded here so that the reader, which refuses long or unprintable lines, accepts what
        // is sent. The largest STATE is 16 + 4 * (4 + 240) = 992 bytes.
        const std::vector<std::string> lines = bounded_state_lines(m.state.lines);
        put(out, m.state.frame, 4);
        put(out, m.state.digest, 8);
        put(out, lines.size(), 1);
        for (const std::string &line : lines)
            put_string(out, line);
        break;
    }
    }
    return out;
}

bool decode_message(const uint8_t *data, size_t size, net_message &m)
{
    if (size < 3 || data[0] != 'V' || data[1] != 'N')
        return false;
    reader r{data + 3, size - 3};
    // Filled apart from `m`, so a refused message leaves the caller's untouched.
    net_message got;
    switch (data[2]) {
    case static_cast<uint8_t>(message_kind::HELLO): {
        got.kind = message_kind::HELLO;
        // Not checked for printable bytes here, so it must pass through printable_text before it
        // is shown.
        got.hello.game_version = r.string(64);
        got.hello.datafile_digest = r.number(8);
        const uint64_t slots = r.number(1);
        if (slots > MAX_HELLO_SLOTS)
            return false;
        for (uint64_t i = 0; i < slots && r.ok; i++)
            got.hello.slots.push_back(r.string(MAX_SLOT_FILE));
        break;
    }
    case static_cast<uint8_t>(message_kind::DIGEST):
        got.kind = message_kind::DIGEST;
        got.frame = static_cast<uint32_t>(r.number(4));
        got.digest = r.number(8);
        break;
    case static_cast<uint8_t>(message_kind::LEAVE): {
        got.kind = message_kind::LEAVE;
        const uint64_t why = r.number(1);
        // A missing byte reads as 0, which is below LEFT and refused here like any unknown reason.
        if (why < static_cast<uint8_t>(leave_reason::LEFT) || why > static_cast<uint8_t>(leave_reason::LEVELS))
            return false;
        got.reason = static_cast<leave_reason>(why);
        break;
    }
    case static_cast<uint8_t>(message_kind::STATE): {
        got.kind = message_kind::STATE;
        got.state.frame = static_cast<uint32_t>(r.number(4));
        got.state.digest = r.number(8);
        const uint64_t lines = r.number(1);
        if (lines > static_cast<uint64_t>(MAX_STATE_LINES))
            return false;
        for (uint64_t i = 0; i < lines && r.ok; i++) {
            got.state.lines.push_back(r.string(MAX_STATE_LINE));
            if (!printable(got.state.lines.back()))
                return false;
        }
        break;
    }
    default:
        return false;
    }
    // Catches a field cut short anywhere above as well as bytes after the last one.
    if (!r.ok || r.left != 0)
        return false;
    m = std::move(got);
    return true;
}
