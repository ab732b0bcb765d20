/*
 * Turns a run of per-frame inputs into a byte string and back. The layout is two tag bytes, the
 * kind, the count, the first frame, the ack, then two bytes per input, with numbers lowest byte
 * first. Encoding trims what does not fit the format, while decoding refuses it with a
 * packet_fault. A change to the layout has to be made in both functions and in
 * INPUT_PACKET_HEADER.
 */
#include "net/input_packet.h"

namespace {

const uint8_t TAG[2] = {'V', 'N'};
constexpr uint8_t KIND_INPUTS = 1;

void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

uint32_t get32(const uint8_t *p)
{
    // Widened before shifting: a top byte of 128 or more would overflow an int at << 24.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

const char *packet_fault_text(packet_fault fault)
{
    switch (fault) {
    case packet_fault::NONE: return "no fault";
    case packet_fault::FOREIGN: return "foreign bytes";
    case packet_fault::UNKNOWN_KIND: return "unknown kind";
    case packet_fault::CUT_SHORT: return "cut short";
    case packet_fault::TOO_LONG: return "too long";
    case packet_fault::BAD_COUNT: return "bad count";
    case packet_fault::BAD_INPUT: return "bad input";
    case packet_fault::FRAMES_WRAP: return "frame numbers wrap";
    }
    return "?";
}

std::string encode_input_packet(const input_packet &packet)
{
    // Inputs past the limit are dropped from the end. An empty list is still encoded, with count
    // 0, which decoding answers with BAD_COUNT.
    const size_t count = packet.inputs.size() < MAX_INPUTS_PER_PACKET ? packet.inputs.size() : MAX_INPUTS_PER_PACKET;
    std::string out;
    out.reserve(INPUT_PACKET_HEADER + 2 * count);
    out.push_back(static_cast<char>(TAG[0]));
    out.push_back(static_cast<char>(TAG[1]));
    out.push_back(static_cast<char>(KIND_INPUTS));
    out.push_back(static_cast<char>(count));
    put32(out, packet.first_frame);
    put32(out, packet.ack);
    for (size_t i = 0; i < count; i++) {
        const uint16_t input = packet.inputs[i] & NET_INPUT_MASK;
        out.push_back(static_cast<char>(input & 0xff));
        out.push_back(static_cast<char>(input >> 8));
    }
    return out;
}

packet_fault decode_input_packet(const uint8_t *data, size_t size, input_packet &packet)
{
    // Each size check comes before the reads that depend on it, so no byte past size is touched.
    if (size < 2 || data[0] != TAG[0] || data[1] != TAG[1])
        return packet_fault::FOREIGN;
    if (size < 3)
        return packet_fault::CUT_SHORT;
    if (data[2] != KIND_INPUTS)
        return packet_fault::UNKNOWN_KIND;
    if (size < INPUT_PACKET_HEADER)
        return packet_fault::CUT_SHORT;
    const size_t count = data[3];
    if (count == 0 || count > MAX_INPUTS_PER_PACKET)
        return packet_fault::BAD_COUNT;
    const size_t length = INPUT_PACKET_HEADER + 2 * count;
    if (size < length)
        return packet_fault::CUT_SHORT;
    if (size > length)
        return packet_fault::TOO_LONG;
    const uint32_t first = get32(data + 4);
    // The last frame, first + count - 1, must fit 32 bits: with count 3, 0xfffffffd passes and
    // 0xfffffffe does not. Count 0 is already refused, so count - 1 cannot wrap.
    if (first > UINT32_MAX - (count - 1))
        return packet_fault::FRAMES_WRAP;
    std::vector<uint16_t> inputs(count);
    for (size_t i = 0; i < count; i++) {
        const uint8_t *p = data + INPUT_PACKET_HEADER + 2 * i;
        inputs[i] = static_cast<uint16_t>(p[0] | p[1] << 8);
        if (inputs[i] & ~NET_INPUT_MASK)
            return packet_fault::BAD_INPUT;
    }
    // The caller's packet is written only from here on, so a fault leaves it as it was.
    packet.first_frame = first;
    packet.ack = get32(data + 8);
    packet.inputs = std::move(inputs);
    return packet_fault::NONE;
}
