#pragma once
// Duel matches run headless under the rollback back end: the stage, the
// back end around its headless platform, the two duel pilots with a little
// noise on every control and weapon key, and the game's state as a fresh
// process has it before each run.

#include "duel_pilot.h"
#include "duel_stage.h"
#include "net/rollback_backend.h"
#include "net/sync_test.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The input word of both pilots for this poll: each flies its ship, and now
// and then presses something of its own at random instead (never all four of
// the second player's direction buttons: that is the quit chord).
class noisy_pilots {
public:
    noisy_pilots(unsigned seed, bool weapons);
    uint16_t next();

private:
    unsigned random_bits();
    duel_pilot pilots[2];
    unsigned random;
};

// The duel's state as the program starts with it, then both players set to the mode's preset.
void fresh_duel(int mode);

// One match under the rollback back end, on a stage of its own.
struct net_match {
    // `frame_time` as rollback_backend's.
    explicit net_match(int64_t frame_time = DESKTOP_FRAME_TIME);
    // Runs a whole match on the arena; false when the stage could not start or the run was ended early.
    bool run(int16_t arena);
    // The wrapped back end's sounds, music, rests and frames, each with its virtual time.
    const std::vector<std::string> &log() const { return heard; }

    std::vector<std::string> heard;   // before the stage: it hears the library stop
    duel_stage stage;
    rollback_backend net;
};
