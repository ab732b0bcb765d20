// Fuzz target: any bytes at all as an input packet and as a message of the
// reliable channel (a side's state among them). Each reader must refuse them or take what the writer
// gives back byte for byte (each format has one way to write each packet),
// and a refused read must leave what it reads into alone.

#include "net/input_packet.h"
#include "net/messages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "input packet fault: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input_packet packet;
    packet.first_frame = 12345;
    packet.ack = 678;
    packet.inputs = {42};
    net_message message;
    message.frame = 999;
    if (decode_message(data, size, message)) {
        const std::string again = encode_message(message);
        check(again.size() == size && std::memcmp(again.data(), data, size) == 0, "a message written back otherwise");
        // A greeting carries one slot file for each slot at most.
        check(message.hello.slots.size() <= static_cast<size_t>(SLOT_COUNT), "more slot files than slots");
        // A side's state goes into the other side's log: a few short lines of printable letters.
        check(message.state.lines.size() <= static_cast<size_t>(MAX_STATE_LINES), "too many state lines");
        for (const std::string &line : message.state.lines) {
            check(line.size() <= MAX_STATE_LINE, "a state line too long");
            for (char c : line)
                check(c >= 0x20 && c <= 0x7e, "a state line with a byte that is no printable letter");
        }
    } else {
        check(message.frame == 999 && message.hello.slots.empty() && message.state.lines.empty(),
              "a refused message changed what it was read into");
    }
    const packet_fault fault = decode_input_packet(data, size, packet);
    if (fault != packet_fault::NONE) {
        check(packet.first_frame == 12345 && packet.ack == 678 && packet.inputs.size() == 1 && packet.inputs[0] == 42,
              "a refused packet changed what it was read into");
        return 0;
    }
    check(size <= MAX_INPUT_PACKET, "took a packet longer than any written");
    check(!packet.inputs.empty() && packet.inputs.size() <= MAX_INPUTS_PER_PACKET, "count");
    check(packet.first_frame <= UINT32_MAX - (packet.inputs.size() - 1), "frames wrap");
    for (uint16_t input : packet.inputs)
        check((input & ~NET_INPUT_MASK) == 0, "an input with a bit no control has");
    const std::string again = encode_input_packet(packet);
    check(again.size() == size && std::memcmp(again.data(), data, size) == 0, "written back otherwise");
    return 0;
}
