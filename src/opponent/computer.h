#pragma once
// The computer in a seat of the duel: an input source beside the keyboard,
// the pad and the replay, plugged in through platform's seat seam. In the
// line-up it answers the screens that ask its seat, as a person would with
// the pad and B; in a fight it flies the seat's ship (fight_pilot) and owns
// the seat's buttons and weapon keys. Everywhere else it holds nothing.

#include "config/opponent_choice.h"
#include "opponent/pilot.h"
#include "platform/seat_input.h"

#include <cstdint>
#include <functional>
#include <memory>

class computer_opponent : public seat_input {
public:
    // `level` is asked once the run has started, when the player's settings
    // are read; OPPONENT_PERSON leaves the seat to the person. `seed` makes
    // the computer's own random numbers.
    computer_opponent(int seat, std::function<opponent_level()> level, uint64_t seed);
    computer_opponent(int seat, opponent_level level, uint64_t seed);

    void run_starts() override;
    seat_answer poll() override;

    opponent_level level() const { return playing; }
    // The pilot of the fights (null while a person plays the seat).
    const fight_pilot *pilot() const { return hands.get(); }

private:
    seat_answer lineup_answer();
    // The next push on each line-up screen.
    seat_answer slot_picker_push();
    seat_answer stat_editor_push();
    seat_answer fight_answer();
    // One push of a control (a bit of the input word) in the line-up: held
    // `polls` polls, then let go.
    seat_answer push(unsigned control, int polls = 1);

    int seat;
    std::function<opponent_level()> ask_level;
    opponent_level playing = OPPONENT_PERSON;
    uint64_t seed;
    std::unique_ptr<fight_pilot> hands;
    int32_t fight_seen = 0;    // the fight the pilot flies (duel_fights_started then)
    // The line-up screen of its seat.
    bool on_screen = false;    // it was on that screen at the poll before
    int held_polls = 0;        // polls the control being pushed is still held
    unsigned held_control = 0; // that control
    int pause = 0;             // polls to let go before the next push
    bool verdict_due = false;  // B was pushed on a slot picker: is the screen still there?
    int slot_tried = 1;        // the slot it asks for on the slot picker
};
