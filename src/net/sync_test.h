#pragma once
// The sync test, the way rollback libraries check a game: one machine, every
// poll of a fight rolled back some frames and the frames run again with the
// same inputs, silently, the state at every poll compared with a run that
// never rolled back.
//
// A duel fight's state lies whole in the game's globals at each poll: the
// frame before it has ended and the next one has drawn and shown its picture
// and rested; the poll is where its input comes in. So a rollback is made at a
// poll: the state of an earlier poll of the same fight is put back and the
// game, leaving the poll, runs from there, each poll on the way getting the
// input it had the first time, until the poll it was rolled back from is
// reached again. Rollbacks stay within one fight (from its set-up, which
// installs the energy tick, to its last poll): the match's explosion and
// tally between fights take no input.
//
// First a reference run: the pilot's inputs, no rollback, the state at every
// poll kept. Then the checking run: the reference's inputs, a rollback at
// every poll, and the state at every poll, reached the first time, right
// after a rollback or in a re-run, compared with the reference's at that
// poll. The first difference ends the run with a message naming the poll,
// the fight, the depth and the parts of the state that differ.

#include "net/fight_state.h"
#include "net/rollback_backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The most frames a rollback goes back: the prediction window of rollback libraries.
constexpr int MAX_ROLLBACK_FRAMES = 8;

// One poll as the reference run saw it.
struct sync_frame {
    uint16_t input = 0;       // the input the poll gave (replay's input word)
    fight_digest game;        // the fight's state at the poll
    uint64_t backend = 0;     // the clock and the sounds at the poll
};

class sync_test {
public:
    // A reference run: inputs from `pilot`, nothing rolled back.
    sync_test(rollback_backend &backend, std::function<uint16_t()> pilot);
    // A checking run against a reference: at its n-th poll (from 0) it rolls
    // back `depth(n)` frames, at most MAX_ROLLBACK_FRAMES and never past its fight's first poll.
    sync_test(rollback_backend &backend, const std::vector<sync_frame> &reference, std::function<int(uint64_t)> depth);
    ~sync_test();
    sync_test(const sync_test &) = delete;
    sync_test &operator=(const sync_test &) = delete;

    // The reference's frames (a reference run's own, as it made them).
    const std::vector<sync_frame> &frames() const { return made; }
    // Empty while every state agreed; else what differed first.
    const std::string &failure() const { return fault; }

    uint64_t polls() const { return next_poll; }          // polls reached the first time
    int fights() const { return fight_count; }            // fight set-ups seen
    uint64_t rollbacks() const { return rollback_count; } // rollbacks made
    uint64_t frames_rerun() const { return rerun_count; } // frames run again
    int deepest() const { return deepest_rollback; }      // the most frames one rollback went back

private:
    struct point {
        fight_state game;
        rollback_backend_state backend;
    };
    // Each poll the game reaches: a reference run's, a checking run's, or one of a rollback's re-run.
    void at_poll();
    // The reference run: the pilot's input given, the state noted.
    void reference_step();
    // The checking run, reaching `poll` the first time: the state compared
    // with the reference's and kept, then maybe a rollback.
    void checking_step(uint64_t poll);
    // How many frames the rollback at `poll` goes back: depth_at's, within
    // the ring and the fight going on; 0 between fights.
    uint64_t rollback_depth(uint64_t poll);
    // Goes `back` frames back from `poll` and checks the state put back.
    void start_rollback(uint64_t poll, uint64_t back);
    // A poll of a rollback's re-run: the state compared and kept, the
    // reference's input given; the rollback ends at the poll it came from.
    void rerun_step();
    // Compares the state now with the reference's at that poll; on a difference ends the run.
    void check(uint64_t poll, const char *when, int depth);
    void keep(uint64_t poll);
    void roll_back(uint64_t to);

    rollback_backend &net;
    std::function<uint16_t()> pilot;
    const std::vector<sync_frame> *reference = nullptr;
    std::function<int(uint64_t)> depth_at;
    std::vector<sync_frame> made;
    std::unique_ptr<point[]> ring;     // the points of the last polls, by poll modulo its size
    uint64_t next_poll = 0;            // the next poll reached the first time
    uint64_t fight_first_poll = 0;     // the first poll of the fight going on
    int fight_count = 0;
    bool rerunning = false;            // between a rollback and the poll it came from
    uint64_t rerun_poll = 0;           // the poll being re-run
    uint64_t rerun_until = 0;          // the poll the rollback came from
    int rerun_depth = 0;               // how far it went back
    uint64_t rollback_count = 0;
    uint64_t rerun_count = 0;
    int deepest_rollback = 0;
    std::string fault;
};
