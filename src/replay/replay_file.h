#pragma once
// A recorded run: what it starts from (the game's version, the random seed,
// the slot files) and everything the game was told while it ran (the pad,
// the buttons and the duel's weapon keys at every poll, the seeds drawn, the
// duel's energy ticks and where the run was left), with a digest of the state
// it ended in. Held in memory as a replay_record, stored as a small binary
// file, all numbers little-endian:
//
//   magic "VELTRPLY", format version (2 bytes)
//   game version: length (1 byte, at most 32) and its characters
//   start seed (4 bytes)
//   five slot files: length (1 byte, 0..18, 255 when there was no file) and the bytes
//   seeds drawn: count, then 4 bytes each
//   energy ticks: count, then for each the polls since the tick before and the call after that poll
//   pad and buttons: count of runs, then for each the input (2 bytes) and how many polls in a row held it
//   the end: 0 when the game ended by itself, 1 when it was left; its poll and call
//   the duel's second player (1 byte): 0 a person, 1 to 3 the computer at leicht, mittel, schwer
//   digest (8 bytes), and nothing after it
//
// Counts, polls and calls are unsigned LEB128 numbers (7 bits a byte, low bits first).

#include <cstdint>
#include <string>
#include <vector>

// The first eight bytes of every recording.
constexpr char REPLAY_MAGIC[8] = {'V', 'E', 'L', 'T', 'R', 'P', 'L', 'Y'};
// The layout above; a reader takes only its own.
constexpr uint16_t REPLAY_FORMAT_VERSION = 2;
// The most characters of the game version a recording carries.
constexpr int REPLAY_VERSION_MAX = 32;
// Slot files slot1.dat .. slot5.dat.
constexpr int REPLAY_SLOTS = 5;
// The game never reads more of a slot file than this; a recording keeps no more.
constexpr int REPLAY_SLOT_BYTES = 18;
// A slot length byte saying there was no such file.
constexpr uint8_t REPLAY_NO_SLOT = 255;
// The highest number of the second player's byte (the computer at schwer).
constexpr uint8_t REPLAY_OPPONENT_MAX = 3;
// No list of a recording (seeds, ticks, input runs) is longer than this.
constexpr uint64_t REPLAY_MAX_ENTRIES = 1u << 28;

// The input of one poll: the handheld's controls in the low 11 bits (the
// control_bits of the headless back end), then the duel's four weapon keys.
constexpr unsigned REPLAY_KEY_BIT_FIRST = 11;
constexpr unsigned REPLAY_INPUT_BITS = 15;

// A moment of the run as the game's calls to the back end count it: `poll`
// polls made so far (0 before the first) and `call` calls made since the
// last of them (the poll itself is call 0).
struct replay_position {
    uint64_t poll = 0;   // polls of the joystick made so far
    uint64_t call = 0;   // calls to the back end since that poll
};
bool operator<(const replay_position &a, const replay_position &b);
bool operator==(const replay_position &a, const replay_position &b);
inline bool operator<=(const replay_position &a, const replay_position &b) { return !(b < a); }

// The same input at this many polls in a row.
struct replay_input_run {
    uint16_t input = 0;   // control bits and weapon keys
    uint64_t polls = 0;   // at least 1
};

enum class replay_ending : uint8_t {
    FINISHED = 0,   // the game ended by itself ("Ende")
    LEFT = 1,       // the window was closed or a signal came: the run was left at that call
};

struct replay_record {
    std::string game_version;                   // the version of the game that recorded it
    uint32_t start_seed = 0;                    // the random seed before the game drew its first
    bool slot_present[REPLAY_SLOTS] = {};       // slotN.dat existed when the run began
    std::string slot_bytes[REPLAY_SLOTS];       // its first bytes (at most REPLAY_SLOT_BYTES)
    std::vector<uint32_t> seeds;                // every seed the game drew, in order
    std::vector<replay_position> ticks;         // every energy tick, where it ran, in order
    std::vector<replay_input_run> inputs;       // the input of every poll, run-length coded
    replay_ending ending = replay_ending::FINISHED;
    replay_position end;                        // the call the run ended at
    uint8_t opponent = 0;                       // the duel's second player: 0 a person, 1..3 the computer's level
    uint64_t digest = 0;                        // of the state the run ended in

    // Polls the run made in all.
    uint64_t total_polls() const;
    // Adds one poll's input, lengthening the last run where it is the same.
    void add_poll(uint16_t input);
};

// The bytes of a recording.
std::string encode_replay(const replay_record &record);
// Reads a recording. False, with `fault` saying what is wrong in a few words
// ("cut short", "not a Veltrano recording", ...), when the bytes are not one.
bool decode_replay(const std::string &bytes, replay_record &record, std::string &fault);

// The digest as 16 hexadecimal digits, and back (false when `text` is not that).
std::string digest_text(uint64_t digest);
bool parse_digest(const std::string &text, uint64_t &digest);
