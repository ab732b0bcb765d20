#pragma once
// The messages of the reliable channel: the greeting each side sends once
// connected, the digests of confirmed fight frames, the reason one side
// leaves, and a side's state of the frame whose digests differed. Numbers
// little-endian, strings as a 4-byte length and the bytes.
//
//   tag "VN", kind (1 byte), then by kind:
//   HELLO   game version (string), veltrano.dat's digest (8 bytes), the
//           number of slots (1 byte) and each slot file (string; empty: none)
//   DIGEST  frame (4 bytes), the digest of the fight's state there (8 bytes)
//   LEAVE   why (1 byte, a leave_reason)
//   STATE   frame (4 bytes), this side's digest there (8 bytes), the number
//           of lines (1 byte) and each line (string of printable ASCII)
//
// The reader takes exactly that: any other length, tag or kind is refused.

#include "profile/profile.h"   // SLOT_COUNT

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The most slot files a greeting carries (one for each slot), and the longest a slot file may be.
constexpr int MAX_HELLO_SLOTS = SLOT_COUNT;
constexpr size_t MAX_SLOT_FILE = 4096;
// The most lines a side's state carries, and the longest a line may be.
constexpr int MAX_STATE_LINES = 4;
constexpr size_t MAX_STATE_LINE = 240;

enum class message_kind : uint8_t { HELLO = 2, DIGEST = 3, LEAVE = 4, STATE = 5 };

// What one machine tells the other as they connect.
struct net_hello {
    std::string game_version;         // "1.0.0"
    uint64_t datafile_digest = 0;     // veltrano.dat's bytes
    std::vector<std::string> slots;   // the slot files, slot 1 first; empty where there is none
};

// Why a side leaves the game.
enum class leave_reason : uint8_t {
    LEFT = 1,       // the player left (X on "LEVELS", the quit chord, the window closed)
    DESYNC = 2,     // the states of a frame differed
    LEVELS = 3,     // X on "LEVELS": both sides end there at the same frame
};

// One side's state of the frame whose digests differed, for the other side's log.
struct net_state {
    uint32_t frame = 0;               // the frame
    uint64_t digest = 0;              // this side's digest of it
    std::vector<std::string> lines;   // the state in lines, e.g. "ship 1 at 20,20 ..."
};

struct net_message {
    message_kind kind = message_kind::HELLO;
    net_hello hello;                  // HELLO
    uint32_t frame = 0;               // DIGEST
    uint64_t digest = 0;              // DIGEST
    leave_reason reason = leave_reason::LEFT;   // LEAVE
    net_state state;                  // STATE
};

// Text from the other side as it may reach a screen, the log or a terminal:
// anything but printable ASCII made '?'.
std::string printable_text(const std::string &text);

// A STATE message's lines within its bounds: at most MAX_STATE_LINES, each cut
// to MAX_STATE_LINE letters, anything but printable ASCII made '?'.
std::vector<std::string> bounded_state_lines(const std::vector<std::string> &lines);

std::string encode_message(const net_message &message);
// False for anything but a whole message as written.
bool decode_message(const uint8_t *data, size_t size, net_message &message);
