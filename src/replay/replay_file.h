#pragma once
// A recorded run: what it starts from (the game's version and datafile, the
// random seed, the slot files) and everything the game was told while it ran
// (the pad, the buttons and the duel's weapon keys at every poll, the seeds
// drawn, the duel's energy ticks), a digest of the game's state every second
// of play, and how and where the run ended. Held in memory as a
// replay_record, stored as a small binary file that is written as the run
// goes, all numbers little-endian:
//
//   magic "VELTRPLY", format version (2 bytes)
//   the header: fields, each a name (length byte 1..16 and its characters)
//     and a value (length byte 0..64 and its bytes), ended by a length byte 0:
//       "game"      the game's version (at most 32 characters)
//       "datafile"  digest of veltrano.dat (8 bytes)
//       "calls"     the calls layout the ticks and the end are placed by (4 bytes)
//       "seed"      the start seed (4 bytes)
//       "slot1" .. "slot5"  the first bytes of each slot file there was (0..18)
//     A reader refuses a name it does not know; a later game adds fields
//     (who sat in the second seat) without another format.
//   then entries, each a tag byte and its fields, in the order they happened:
//       'i' input run: the input (2 bytes), how many polls in a row held it
//       's' seed drawn (4 bytes)
//       't' energy tick: the polls since the tick before, the call after that poll
//       'c' a second of play: its call (see below) and the digest of the state there (8 bytes)
//       'e' the end: 0 when the game ended by itself, 1 when it was left; its
//           call; the frames presented; what was played (bits: 1 campaign,
//           2 duel); the duel's second player (0 a person, 1 to 3 the
//           computer at leicht, mittel, schwer); the result line (length byte, at most 100 characters);
//           the digest of the state it ended in (8 bytes). Nothing follows it.
//       'o' an online duel played over the network (once, written as it ended):
//           1 when this machine hosted, 0 when it joined; each player's slot
//           files (the first player's five, then the second's: a length byte
//           0 for none, else 1 + the length of the first bytes that follow,
//           at most 18); the fights (a count, then each fight's end state's
//           digest, 8 bytes); how it ended: 0 on "LEVELS", 1 inside the call
//           at a place, 2 after the call at a place (the fight's end check), 3
//           the run was left; for 1 and 2 the place's poll and call; the line
//           it ended with (a count, at most 255 characters).
//   A second of play is due after 60 frames or 200 polls since the one
//   before, and taken at the start of the game's next call. The input runs
//   written before it are those of the polls made before that call, so its
//   poll and the end's need not be written: a call numbered 0 is a poll, the
//   one after the polls so far.
//
// A file without its end was cut short (the game was killed): it is read up
// to its last second, with the ending CUT there.
//
// Counts, polls and calls are unsigned LEB128 numbers (7 bits a byte, low bits first).

#include "config/digest_text.h"   // digest_text, parse_digest
#include "platform/input_word.h"

#include <cstdint>
#include <string>
#include <vector>

// The first eight bytes of every recording.
constexpr char REPLAY_MAGIC[8] = {'V', 'E', 'L', 'T', 'R', 'P', 'L', 'Y'};
// The layout above; a reader takes only its own.
constexpr uint16_t REPLAY_FORMAT_VERSION = 2;
// How the game's calls to the back end are counted: an energy tick and the
// end of a run left in the middle are placed by the call they came at. A
// call the game makes more or less (a sound added to the duel) moves them,
// so a recording is replayed only by a game of its own calls layout. The
// test replay_calls.the_game_calls_as_its_layout_says holds the count of a
// scripted run; whoever changes the game's calls raises this with it.
constexpr uint32_t REPLAY_CALLS_LAYOUT = 1;
// The most characters of the game version a recording carries.
constexpr int REPLAY_VERSION_MAX = 32;
// Slot files slot1.dat .. slot5.dat.
constexpr int REPLAY_SLOTS = 5;
// The game never reads more of a slot file than this; a recording keeps no more.
constexpr int REPLAY_SLOT_BYTES = 18;
// A second of play: this many frames, or this many polls (the game's
// quickest waits poll every 5 milliseconds), whichever comes first.
constexpr int REPLAY_SECOND_FRAMES = 60;
constexpr int REPLAY_SECOND_POLLS = 200;
// No recording holds more than a day of play.
constexpr uint64_t REPLAY_MAX_SECONDS = 24 * 60 * 60;
// Nor is a file of a day's play larger than this (it takes a few megabytes).
constexpr uint64_t REPLAY_MAX_BYTES = 16u << 20;
// The most characters of the result line a recording keeps.
constexpr int REPLAY_RESULT_MAX = 100;

// What a run played, as the end keeps it.
constexpr uint8_t REPLAY_PLAYED_CAMPAIGN = 1;
constexpr uint8_t REPLAY_PLAYED_DUEL = 2;
// The highest number of the second player's byte (the computer at schwer).
constexpr uint8_t REPLAY_OPPONENT_MAX = 3;

// The input of one poll: the input word (platform/input_word.h), the
// handheld's controls in the low 11 bits, then the duel's four weapon keys.
constexpr unsigned REPLAY_INPUT_BITS = INPUT_WORD_BITS;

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
// The polls whose input is known when the call at `p` begins (a poll's own
// input comes during it).
inline uint64_t polls_before(const replay_position &p) { return p.call == 0 && p.poll > 0 ? p.poll - 1 : p.poll; }

// The same input at this many polls in a row.
struct replay_input_run {
    uint16_t input = 0;   // the input word's bits
    uint64_t polls = 0;   // at least 1
};

// A second of play: where it was taken and what the game's state was.
struct replay_second {
    replay_position at;    // the call it was taken at the start of
    uint64_t digest = 0;   // of the state there (summarise_run)
};

// How an online duel ended, as the recording keeps it.
enum class replay_online_end : uint8_t {
    LEVELS = 0,      // X on "LEVELS": the game went on from there by itself
    IN_CALL = 1,     // during the game's call at `at` (the other side left, went silent, differed)
    AFTER_CALL = 2,  // after the call at `at`, where a fight's end was checked
    LEFT = 3,        // the run was left (its end says where)
};
// The most characters of the line an online duel ended with that a recording keeps.
constexpr int REPLAY_ONLINE_LINE_MAX = 255;

// An online duel the run played: whose it was and how it went.
struct replay_online {
    bool played = false;                          // the run played one (the 'o' entry is there)
    bool hosting = false;                         // this machine hosted it (its player was the first)
    bool slot_present[2][REPLAY_SLOTS] = {};      // each player's slot files: [0] the host's, [1] the join's
    std::string slot_bytes[2][REPLAY_SLOTS];      // their first bytes (at most REPLAY_SLOT_BYTES)
    std::vector<uint64_t> fight_ends;             // the state's digest at the end of each fight
    replay_online_end ending = replay_online_end::LEVELS;
    replay_position at;                           // where it ended (IN_CALL, AFTER_CALL)
    std::string line;                             // the line it ended with
};

enum class replay_ending : uint8_t {
    FINISHED = 0,   // the game ended by itself ("Ende")
    LEFT = 1,       // the window was closed or a signal came: the run was left at that call
    CUT = 2,        // the file stops before its end (in memory only): the run goes as far as its last second
};

struct replay_record {
    std::string game_version;                   // the version of the game that recorded it
    uint64_t datafile_digest = 0;               // of the veltrano.dat it played with
    uint32_t calls_layout = REPLAY_CALLS_LAYOUT; // how that game counted its calls
    uint32_t start_seed = 0;                    // the random seed before the game drew its first
    bool slot_present[REPLAY_SLOTS] = {};       // slotN.dat existed when the run began
    std::string slot_bytes[REPLAY_SLOTS];       // its first bytes (at most REPLAY_SLOT_BYTES)
    std::vector<uint32_t> seeds;                // every seed the game drew, in order
    std::vector<replay_position> ticks;         // every energy tick, where it ran, in order
    std::vector<replay_input_run> inputs;       // the input of every poll, run-length coded
    std::vector<replay_second> seconds;         // the state every second of play, in order
    replay_ending ending = replay_ending::FINISHED;
    replay_position end;                        // the call the run ended at (CUT: its last second's)
    uint64_t frames = 0;                        // frames presented in all (not known when CUT)
    uint8_t played = 0;                         // REPLAY_PLAYED_* bits (not known when CUT)
    uint8_t opponent = 0;                       // the duel's second player: 0 a person, 1..3 the computer's level (0 when CUT)
    std::string result;                         // the run's summary line, without its digest
    uint64_t digest = 0;                        // of the state the run ended in (CUT: its last second's)
    replay_online online;                       // the online duel it played, if any

    // Polls the run made in all.
    uint64_t total_polls() const;
    // Adds one poll's input, lengthening the last run where it is the same.
    void add_poll(uint16_t input);
};

// Writes a recording out piece by piece as it grows: the header, at each new
// second what came before it and the second itself, and at last the end.
// The pieces put together are encode_replay's bytes.
class replay_writer {
public:
    std::string header(const replay_record &record);
    // Everything not yet written that came before `record.seconds[index]`, and that second.
    std::string second(const replay_record &record, size_t index);
    // Everything not yet written, and the end.
    std::string end(const replay_record &record);
    // The online duel's entry (it needs nothing written before it).
    std::string online(const replay_record &record);

private:
    // The seeds not yet written, the ticks before `before` and the input of the first `polls` polls.
    void entries_up_to(std::string &out, const replay_record &record, const replay_position *before,
                       uint64_t polls);

    size_t seeds_written = 0;     // seeds already out
    size_t ticks_written = 0;     // ticks already out
    size_t next_run = 0;          // the input run the next entry comes from
    uint64_t used_of_run = 0;     // polls of it already out
    uint64_t polls_written = 0;   // polls whose input is out
    uint64_t last_tick_poll = 0;  // the poll of the last tick out
};

// The bytes of a recording (without its end when `record.ending` is CUT).
std::string encode_replay(const replay_record &record);
// Reads a recording. False, with `fault` saying what is wrong in a few words
// ("cut short", "not a Veltrano recording", ...), when the bytes are not one.
bool decode_replay(const std::string &bytes, replay_record &record, std::string &fault);

// 64-bit FNV-1a of some bytes (the datafile's digest).
uint64_t bytes_digest(const std::string &bytes);
