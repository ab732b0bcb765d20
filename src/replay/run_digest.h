#pragma once
// What a recorded or replayed run ended with: the figures its summary line
// shows and a digest of the whole state, the same for the same run wherever
// it is played (in the window or headless).

#include <cstdint>
#include <string>

struct run_summary {
    long frames = 0;            // frames presented
    int32_t mission = 0;        // the profile's mission
    int32_t score = 0;          // the profile's score
    bool flew = false;          // a campaign mission was played at all
    int32_t health = 0;         // the campaign ship's health when last seen
    int32_t wins[2] = {};       // the duel's wins of the first and the second player
    uint64_t digest = 0;        // of everything below, see summarise_run

    // "frames 1234 mission 1 score 150 health 40 wins 0:0 digest 0123456789abcdef"
    std::string line() const;
    // The same without the digest: what a recording keeps as its result.
    std::string result_line() const;
};

// Called after every poll of a recorded or replayed run: keeps the state of
// the campaign in play, which is gone once the campaign is left.
void observe_run();
// Forgets what observe_run kept (a new run begins).
void forget_run();

// The run's figures and the digest of its state now: the frame and poll
// counts, the profile and slot, the duel players, wins and ships and their
// weapons, the campaign's last state, the palette and its cycling, the
// handheld screen and the slot files in the current folder.
run_summary summarise_run(long frames, uint64_t polls);
