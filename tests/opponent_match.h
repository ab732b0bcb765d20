#pragma once
// Headless duel matches with the computer in a seat: the match runner the
// opponent's tests and its benchmark share, and the reference pilot that
// only turns towards the other ship and fires.

#include "opponent/computer.h"
#include "platform/seat_input.h"

#include <cstdint>
#include <vector>

// The reference pilot: turns to face the other ship along the longer way to
// it and holds fire; it never flies anywhere else.
class turning_pilot : public seat_input {
public:
    explicit turning_pilot(int seat) : seat(seat) {}
    seat_answer poll() override;

private:
    int seat;
};

// How a match went.
struct match_outcome {
    bool finished = false;              // played to a winner (else the time ran out)
    int32_t wins[2] = {0, 0};           // fights won by the first and the second player
    std::vector<int> fight_frames;      // frames of each fight
    double seconds_in_sources[2] = {};  // processor time the seats' sources took at their polls
    double seconds_in_all = 0;          // processor time of the whole match
    long polls = 0;                     // polls in fights
};

// Plays a whole match on `arena` with the preset (1 "Sudden Death", 2
// "Normal", 3 "Techno"), `first` and `second` playing the two seats, on the
// headless back end with the built game files. A fight longer than
// `max_fight_frames` ends the match unfinished.
match_outcome play_match(int16_t arena, int preset, seat_input &first, seat_input &second,
                         int max_fight_frames = 30000);
