#pragma once
// One seat of the duel played by another source than the keyboard and the
// pad: the computer, or a player across a network. A back end wrapped around
// the one that reads the devices asks the seat's source at every poll what it
// holds and puts that into joystick 0 and the duel's weapon keys, as the
// keyboard and the pad do; the game sees joystick 0 as always.

#include "platform/controls.h"
#include "platform/platform.h"

// The duel's two seats: the first player steers with the pad and fires with
// L, the second steers with B (right), X (down), Y (up), A (left) and fires with R.
constexpr int FIRST_SEAT = 0;
constexpr int SECOND_SEAT = 1;

// A control (control_id) as a bit of a set of controls.
constexpr unsigned control_bit(int control)
{
    return 1u << control;
}

// The controls one seat plays a fight with: its four directions, its fire
// button, its shield and its laser.
struct seat_layout {
    int up, down, left, right, fire, shield, laser;   // control_id of each
    unsigned all() const;
};
const seat_layout &seat_controls(int seat);

// B, X, Y and A held together leave a duel: every person's chord, whoever
// plays the seat whose buttons they are.
constexpr unsigned LEAVE_CHORD =
    control_bit(CONTROL_B) | control_bit(CONTROL_X) | control_bit(CONTROL_Y) | control_bit(CONTROL_A);

// What a seat's source says at one poll.
struct seat_answer {
    unsigned held = 0;    // controls it holds (control bits)
    unsigned owned = 0;   // controls only it holds now: the keyboard's and the pad's count for nothing
};

class seat_input {
public:
    virtual ~seat_input() = default;
    // The wrapped back end has started (the player's settings are read by now).
    virtual void run_starts() {}
    // At every poll, after the devices were read: what the source holds now.
    virtual seat_answer poll() = 0;
};

// The controls joystick 0 shows (the pad and the seven buttons), as control bits.
unsigned controls_of_joystick(const JOYSTICK_INFO &info);
// Joystick 0 showing exactly these controls (the duel's keys among them are left out).
void write_controls_to_joystick(unsigned controls, JOYSTICK_INFO &info);

// Passes every call on to the back end it wraps; at each poll the seat's
// source adds its controls to the person's, or takes the ones it owns.
class seat_backend : public forwarding_backend {
public:
    seat_backend(platform_backend &wrapped, seat_input &source) : forwarding_backend(wrapped), source(source) {}

    bool start_library() override;
    void poll_joystick() override;
    bool key_down(int scancode) override;

private:
    seat_input &source;
    seat_answer last;   // the source's answer at the last poll
};
