// The input packets and the reliable channel's messages: what the writer
// makes, the reader takes back, and every way one can be wrong, refused.

#include "net/input_packet.h"
#include "net/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes ints so that bytes from 0x80 up can be written plainly, and keeps zero bytes, which a C
// string would end at.
std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

packet_fault read(const std::string &data, input_packet &packet)
{
    return decode_input_packet(reinterpret_cast<const uint8_t *>(data.data()), data.size(), packet);
}

TEST(input_packet, the_bytes_of_a_packet)
{
    input_packet p;
    p.first_frame = 0x01020304;
    p.ack = 0x0a0b0c0d;
    p.inputs = {0x7fff, 0x0012};
    // The frame numbers have four different bytes each so that a wrong order shows. After the tag
    // come the kind 1 and the count 2, then the numbers with the low byte first: 0x01020304 goes
    // out as 04 03 02 01, and the input 0x7fff as ff 7f.
    EXPECT_EQ(encode_input_packet(p),
              bytes({'V', 'N', 1, 2, 0x04, 0x03, 0x02, 0x01, 0x0d, 0x0c, 0x0b, 0x0a, 0xff, 0x7f, 0x12, 0x00}));
}

TEST(input_packet, written_and_read_back_whole)
{
    struct row {
        uint32_t first, ack;
        size_t count;
    };
    // Two rows end at the last frame number there is: one input at UINT32_MAX, and 64 inputs from
    // UINT32_MAX - 63, whose last frame is UINT32_MAX - 63 + 63. Neither wraps, so both must be
    // taken.
    const row rows[] = {{0, 0, 1}, {1000, 990, 9}, {UINT32_MAX, 5, 1}, {UINT32_MAX - 63, UINT32_MAX, 64}, {7, 8, 64}};
    for (const row &r : rows) {
        input_packet p;
        p.first_frame = r.first;
        p.ack = r.ack;
        // Gives the places different words, so that a shifted input would show. The mask is needed
        // because the reader refuses a word with its top bit set.
        for (size_t i = 0; i < r.count; i++)
            p.inputs.push_back(static_cast<uint16_t>((i * 2654435761u) & NET_INPUT_MASK));
        const std::string data = encode_input_packet(p);
        EXPECT_EQ(data.size(), INPUT_PACKET_HEADER + 2 * r.count);
        input_packet back;
        ASSERT_EQ(read(data, back), packet_fault::NONE) << r.first << " " << r.count;
        EXPECT_EQ(back.first_frame, p.first_frame);
        EXPECT_EQ(back.ack, p.ack);
        EXPECT_EQ(back.inputs, p.inputs);
    }
}

TEST(input_packet, a_packet_that_is_not_as_written_is_refused_and_leaves_the_packet_alone)
{
    input_packet good;
    good.first_frame = 100;
    good.ack = 50;
    good.inputs = {1, 2, 3};
    // Three inputs make 12 header bytes and 6 more, 18 in all. The rows below patch it by offset:
    // kind at 2, count at 3, first frame at 4, ack at 8.
    const std::string ok = encode_input_packet(good);
    struct row {
        const char *what;
        std::string data;
        packet_fault fault;
    };
    // A row that damages a field keeps the length right, so that only the field can be at fault.
    // For too many inputs, the 3 of `ok` and MAX_INPUTS_PER_PACKET - 2 zero ones add up to the
    // MAX_INPUTS_PER_PACKET + 1 the count claims. For the wrap, 3 inputs from frame 0xfffffffe
    // would need 0xfffffffe, 0xffffffff and one number more.
    std::vector<row> rows = {
        {"nothing", "", packet_fault::FOREIGN},
        {"one byte of the tag", "V", packet_fault::FOREIGN},
        {"another tag", "XN" + ok.substr(2), packet_fault::FOREIGN},
        {"the tag alone", "VN", packet_fault::CUT_SHORT},
        {"another kind", ok.substr(0, 2) + '\x02' + ok.substr(3), packet_fault::UNKNOWN_KIND},
        {"the header cut short", ok.substr(0, INPUT_PACKET_HEADER - 1), packet_fault::CUT_SHORT},
        {"no inputs", ok.substr(0, 3) + '\x00' + ok.substr(4, 8), packet_fault::BAD_COUNT},
        {"too many inputs", ok.substr(0, 3) + static_cast<char>(MAX_INPUTS_PER_PACKET + 1) + ok.substr(4) +
                                std::string(2 * (MAX_INPUTS_PER_PACKET - 2), '\0'),
         packet_fault::BAD_COUNT},
        {"the last input cut short", ok.substr(0, ok.size() - 1), packet_fault::CUT_SHORT},
        {"one byte more", ok + '\0', packet_fault::TOO_LONG},
        {"the top bit of an input", ok.substr(0, ok.size() - 1) + '\x80', packet_fault::BAD_INPUT},
        {"frames past 2^32 - 1", ok.substr(0, 4) + bytes({0xfe, 0xff, 0xff, 0xff}) + ok.substr(8),
         packet_fault::FRAMES_WRAP},
    };
    // Cuts to 0 and 1 bytes lack part of the tag and so are foreign; from 2 to 17 bytes the tag is
    // whole and the rest is missing.
    for (size_t cut = 0; cut < ok.size(); cut++)
        rows.push_back({"cut after a byte", ok.substr(0, cut),
                        cut < 2 ? packet_fault::FOREIGN : packet_fault::CUT_SHORT});
    for (const row &r : rows) {
        // The target holds 7 where the data says 100 or 0xfffffffe, so a reader that stored the
        // frame before it found the fault would be caught.
        input_packet p = good;
        p.first_frame = 7;
        EXPECT_EQ(read(r.data, p), r.fault) << r.what << " (" << r.data.size() << " bytes): "
                                            << packet_fault_text(read(r.data, p));
        EXPECT_EQ(p.first_frame, 7u) << r.what;
        EXPECT_EQ(p.inputs, good.inputs) << r.what;
    }
}

TEST(input_packet, the_writer_keeps_within_the_limits)
{
    input_packet p;
    p.first_frame = 1;
    // Too many inputs, with bits outside the mask: the writer must drop ten and mask the others,
    // or its own reader would refuse the packet.
    p.inputs.assign(MAX_INPUTS_PER_PACKET + 10, 0xffff);
    const std::string data = encode_input_packet(p);
    EXPECT_EQ(data.size(), MAX_INPUT_PACKET);
    input_packet back;
    ASSERT_EQ(read(data, back), packet_fault::NONE);
    EXPECT_EQ(back.inputs, std::vector<uint16_t>(MAX_INPUTS_PER_PACKET, NET_INPUT_MASK));
}

} // namespace

namespace {

// The reliable channel's messages: each kind written and read back whole, and
// anything cut, lengthened or of another kind refused.
TEST(net_message, written_and_read_back_and_damage_refused)
{
    net_message hello;
    hello.kind = message_kind::HELLO;
    hello.hello.game_version = "1.0.0";
    hello.hello.datafile_digest = 0x0123456789abcdefull;
    hello.hello.slots = {std::string(18, '\x01'), "", std::string(18, '\x7f')};
    net_message digest;
    digest.kind = message_kind::DIGEST;
    digest.frame = 4000000000u;
    digest.digest = 0xfedcba9876543210ull;
    net_message leave;
    leave.kind = message_kind::LEAVE;
    leave.reason = leave_reason::LEVELS;
    net_message state;
    state.kind = message_kind::STATE;
    state.state.frame = 123456;
    state.state.digest = 0x0011223344556677ull;
    state.state.lines = {"ship 1 at 20,20 facing 1", "", std::string(MAX_STATE_LINE, '~')};
    for (const net_message &m : {hello, digest, leave, state}) {
        const std::string bytes = encode_message(m);
        net_message got;
        ASSERT_TRUE(decode_message(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), got));
        // All fields are compared for each kind, also those it does not carry: they stay at their
        // defaults on both sides, so a value read into the wrong field shows.
        EXPECT_EQ(got.kind, m.kind);
        EXPECT_EQ(got.hello.game_version, m.hello.game_version);
        EXPECT_EQ(got.hello.datafile_digest, m.hello.datafile_digest);
        EXPECT_EQ(got.hello.slots, m.hello.slots);
        EXPECT_EQ(got.frame, m.frame);
        EXPECT_EQ(got.digest, m.digest);
        EXPECT_EQ(got.reason, m.reason);
        EXPECT_EQ(got.state.frame, m.state.frame);
        EXPECT_EQ(got.state.digest, m.state.digest);
        EXPECT_EQ(got.state.lines, m.state.lines);
        // Every shorter piece and one byte more are refused, and leave what they were read into alone.
        for (size_t cut = 0; cut <= bytes.size(); cut++) {
            const std::string damaged = cut == bytes.size() ? bytes + "x" : bytes.substr(0, cut);
            net_message untouched;
            untouched.frame = 77;
            EXPECT_FALSE(decode_message(reinterpret_cast<const uint8_t *>(damaged.data()), damaged.size(), untouched))
                << static_cast<int>(m.kind) << " at " << cut;
            EXPECT_EQ(untouched.frame, 77u);
        }
    }
    // Another kind, a reason no side sends, too many slots, a slot file far too long.
    std::string other = encode_message(leave);
    // Byte 2, after the tag, is the kind, and byte 3 of a leave message is the reason. Patching
    // one byte leaves the length as it was.
    other[2] = 9;
    std::string reason = encode_message(leave);
    reason[3] = 0;
    net_message many = hello;
    // The writer does not trim slots as it does state lines, so encode_message can make these two
    // and the refusal has to come from the reader.
    many.hello.slots.assign(MAX_HELLO_SLOTS + 1, "");
    net_message big = hello;
    big.hello.slots = {std::string(MAX_SLOT_FILE + 1, 'x')};
    // A state of more lines than a side sends, a line longer, a line with a
    // byte that is no printable letter (the other side's lines go into this
    // side's log), written here by hand: the writer keeps within the bounds.
    auto state_bytes = [](size_t count, const std::string &line) {
        // An empty state ends with its line count, so that last byte is overwritten with `count`.
        // Each line follows as a four-byte length, low byte first, and its letters: "a" becomes 01
        // 00 00 00 61.
        std::string bytes = encode_message([] {
            net_message m;
            m.kind = message_kind::STATE;
            return m;
        }());
        bytes.back() = static_cast<char>(count);
        for (size_t i = 0; i < count; i++) {
            for (int b = 0; b < 4; b++)
                bytes.push_back(static_cast<char>(line.size() >> (8 * b)));
            bytes += line;
        }
        return bytes;
    };
    // Written by hand as the writer does, within the bounds: taken.
    net_message fits;
    const std::string most = state_bytes(MAX_STATE_LINES, std::string(MAX_STATE_LINE, 'a'));
    ASSERT_TRUE(decode_message(reinterpret_cast<const uint8_t *>(most.data()), most.size(), fits));
    EXPECT_EQ(fits.state.lines, std::vector<std::string>(MAX_STATE_LINES, std::string(MAX_STATE_LINE, 'a')));
    for (const std::string &bad : {other, reason, encode_message(many), encode_message(big),
                                   state_bytes(MAX_STATE_LINES + 1, "a"),
                                   state_bytes(1, std::string(MAX_STATE_LINE + 1, 'a')), state_bytes(1, "a\nb"),
                                   state_bytes(1, "a\x1b[2J"), state_bytes(1, "\xc3\xa4")}) {
        net_message got;
        EXPECT_FALSE(decode_message(reinterpret_cast<const uint8_t *>(bad.data()), bad.size(), got));
        EXPECT_TRUE(got.state.lines.empty());
    }
    // What the writer makes of lines beyond the bounds: the first lines, cut, the other bytes '?'.
    net_message beyond;
    beyond.kind = message_kind::STATE;
    beyond.state.lines.assign(MAX_STATE_LINES + 2, std::string(MAX_STATE_LINE + 10, 'b'));
    // The tab becomes a single '?', so this line keeps its 8 letters, while the others lose their
    // last 10 and the two lines past MAX_STATE_LINES are left out.
    beyond.state.lines[0] = "tab\there";
    const std::string written = encode_message(beyond);
    net_message read;
    ASSERT_TRUE(decode_message(reinterpret_cast<const uint8_t *>(written.data()), written.size(), read));
    ASSERT_EQ(read.state.lines.size(), static_cast<size_t>(MAX_STATE_LINES));
    EXPECT_EQ(read.state.lines[0], "tab?here");
    EXPECT_EQ(read.state.lines[1], std::string(MAX_STATE_LINE, 'b'));
}

} // namespace
