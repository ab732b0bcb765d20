#pragma once
// One side of an online game, headless, in a process of its own: the duel's
// stage on the headless back end, a link to the other side, and a driver
// for this side's input. The host's driver picks the arena on "LEVELS" and
// the mode on "SPIELMODUS", plays the number of matches asked for and then
// leaves with X on "LEVELS"; in the fights each side's pilot flies its own
// ship, now and then pressing something else at random, so that the other
// side's guesses go wrong and the fight is rolled back.
//
// run_peer_pair forks both sides and a relay between them (the join goes
// through it), waits for both within a time limit, kills what is left after
// it, and reads what each side wrote.

#include "net_relay.h"

#include <cstdint>
#include <string>
#include <vector>

struct peer_plan {
    int matches = 1;          // the host leaves after this many
    int arena = 1;            // 1..3
    int mode = 1;             // 1 "Sudden Death", 2 "Normal", 3 "Techno"
    unsigned seed = 1;        // the pilots' noise
    int input_delay = 1;
    bool noise = true;        // the pilots press something else now and then
    bool steady = false;      // no pilots: the host holds right and fire, the join down and fire, the
                              // whole fight (its frames then never depend on a guess or the machines' timing)
    bool realtime = false;    // frames shown at 60 a second, as on a desktop (else as fast as the link allows)
    int leave_after = 0;      // > 0: this many fight frames in, the host's player holds B, X, Y and A
    bool probe = false;       // now and then the host's pilot stops, then presses a way: felt latency
    std::vector<std::string> host_slots, join_slots;   // each side's slot files for "Laden"
    int second_slot = 2;      // the slot the second player picks under "Laden" (the first picks 1)
    bool record = false;      // each side records its game as --record does (peer_result::recording)
    int stall_at = 0;         // > 0: this many fight frames in, the host's machine stalls for stall_ms
    int stall_ms = 0;
    bool join_stalls = false; // the joining machine stalls instead
    int desync_after = 0;     // > 0: from this many fight frames in, the joining side's second player
                              // has one defence less than the host's: the two states differ
    std::string join_tmpdir;  // not empty: the joining side's TMPDIR (where it sets out the slot files)
};

// What one side wrote at its end.
struct peer_result {
    bool finished = false;            // the process ended and wrote its result
    std::string line;                 // the line the online game ended with
    std::vector<uint64_t> fight_ends; // the digest at each fight's end
    int matches = 0;                  // matches played to their end
    uint64_t frames = 0, fight_frames = 0, rollbacks = 0, frames_rerun = 0, waits = 0, digests = 0, holds = 0;
    int deepest = 0;
    int markers = 0;                  // times the waiting marker was shown
    double cpu_seconds = 0;           // the process's processor time
    std::string dropped;              // the link's line of dropped packets
    int players[4] = {0, 0, 0, 0};    // firepower and defence of both duel players in the first fight
    std::vector<double> latency_frames;   // probes: frames from the press to the ship's first move
    std::vector<double> latency_ms;       // the same in real time
    std::string recording;                // the side's recording (plan.record), its bytes
    // At each new frame of the first fight: when its input was taken (the
    // machine's monotonic clock, the same for both processes, in
    // microseconds) and how many frames of the fight had been played then.
    std::vector<std::pair<int64_t, int64_t>> fight_frame_times;
    // The most frames the devices showed between two new frames of the
    // first fight (the frame itself, and one held back at most).
    int most_shown_per_frame = 0;
    // The new frames of the first fight before which the devices showed the
    // last frame once more (held back), by their number in the fight.
    std::vector<int64_t> held_before;
    std::vector<std::string> log;         // the lines the side warned, as its log.txt holds them
};

// A side's recording played back on a stage of its own, as --replay does.
struct peer_replay {
    std::string fault;                    // why the recording could not be read, or ""
    bool reached_end = false;             // the replay came to the recording's end, its seconds all alike
    std::string where;                    // how far it came against the recording, in words
    std::string line;                     // the line its online duel ended with
    std::vector<uint64_t> fight_ends;     // the replay's own digest at each fight's end
    uint64_t digest = 0, recorded_digest = 0;   // of the state it ended in, the replay's and the recording's
    std::vector<uint64_t> recorded_fight_ends;  // the recording's
};
peer_replay replay_peer_recording(const std::string &bytes);

// A relay cut for a while, both ways: from the moment the host has played
// `at_fight_frame` frames of fights (1: the first fight's first frame), for
// `for_ms`; inside the game however fast the machine runs the match.
struct relay_cut {
    int at_fight_frame = 0;
    int for_ms = 0;
};

struct pair_result {
    peer_result host, join;
    bool in_time = false;             // both ended before the limit
    bool cut_made = false;            // the relay_cut asked for began
    uint64_t relay_lost = 0, relay_passed = 0;
};

pair_result run_peer_pair(const peer_plan &plan, const relay_faults &faults, int limit_ms,
                          relay_cut cut = {});
