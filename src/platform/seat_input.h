#pragma once
// One seat of the duel played by another source than the keyboard and the
// pad: the computer, or a player across a network. A back end wrapped around
// the one that reads the devices asks the seat's source at every poll what it
// holds and puts that into joystick 0 and the duel's weapon keys, as the
// keyboard and the pad do; the game sees joystick 0 as always.

#include "platform/input_word.h"
#include "platform/platform.h"

// What a seat's source says at one poll.
struct seat_answer {
    unsigned held = 0;    // controls it holds (bits of the input word)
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
