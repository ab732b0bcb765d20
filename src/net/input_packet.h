#pragma once
// The packets that carry a player's inputs to the other machine. Each packet
// holds every input of the sender the other side has not yet acknowledged,
// so a packet lost costs nothing: the next one carries its inputs again. All
// numbers little-endian:
//
//   tag "VN" (2 bytes), kind 1 (1 byte)
//   count n of inputs, 1..MAX_INPUTS_PER_PACKET (1 byte)
//   frame of the first input (4 bytes); the others follow frame by frame
//   ack (4 bytes): the sender holds every input of the other side's frames below this
//   n inputs, 2 bytes each: the input word (platform/input_word.h: the
//   handheld's controls and the duel's weapon keys), no other bit set
//
// and nothing after them. The reader takes exactly that and nothing else:
// any other length, tag, kind, count, bit or a frame number that would pass
// 2^32 - 1 is refused with the fault it shows.

#include "platform/input_word.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most inputs a packet carries: far more than ever wait unacknowledged
// (the prediction window of 8 frames each way and a round trip), few enough
// for one small datagram.
constexpr int MAX_INPUTS_PER_PACKET = 64;
// Bytes before the inputs.
constexpr size_t INPUT_PACKET_HEADER = 12;
// The longest packet.
constexpr size_t MAX_INPUT_PACKET = INPUT_PACKET_HEADER + 2 * MAX_INPUTS_PER_PACKET;
// The bits an input may have: the input word's 15.
constexpr uint16_t NET_INPUT_MASK = INPUT_WORD_MASK;

struct input_packet {
    uint32_t first_frame = 0;        // the frame of inputs[0]
    uint32_t ack = 0;                // every input of the receiver's frames below this has arrived
    std::vector<uint16_t> inputs;    // one a frame from first_frame on, 1..MAX_INPUTS_PER_PACKET
};

enum class packet_fault {
    NONE,              // a packet as written
    FOREIGN,           // not our tag: not one of ours at all
    UNKNOWN_KIND,      // our tag, another kind
    CUT_SHORT,         // fewer bytes than its header or its count asks for
    TOO_LONG,          // bytes after its last input
    BAD_COUNT,         // no inputs, or more than a packet carries
    BAD_INPUT,         // an input with a bit no control has
    FRAMES_WRAP,       // its last frame would pass the largest frame number
};

// A few words for the log: "cut short", "foreign bytes" ...
const char *packet_fault_text(packet_fault fault);

// The bytes of a packet. The caller keeps it within the limits above (the
// inputs are cut to MAX_INPUTS_PER_PACKET, their extra bits cleared).
std::string encode_input_packet(const input_packet &packet);
// Reads a packet; on a fault `packet` is left as it was.
packet_fault decode_input_packet(const uint8_t *data, size_t size, input_packet &packet);
