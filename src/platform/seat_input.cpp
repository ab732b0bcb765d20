/*
 * Merges a seat source's controls with the wrapped back end's input; each poll stores the answer
 * that key queries reuse until the next poll.
 */
#include "platform/seat_input.h"

bool seat_backend::start_library()
{
    const bool started = inner().start_library();
    if (started)
        source.run_starts();
    return started;
}

void seat_backend::poll_joystick()
{
    inner().poll_joystick();
    last = source.poll();
    const input_word person = input_word::of_joystick(joy[0]);
    // Owned bits are dropped before held ones are added: person 0110, owned 0100 and held 0001
    // show 0011.
    unsigned shown = (person.bits & ~last.owned) | last.held;
    // The chord that leaves a duel stays the person's whoever steers.
    if (person.holds(LEAVE_CHORD))
        shown |= LEAVE_CHORD;
    input_word(shown).show(joy[0]);
}

bool seat_backend::key_down(int scancode)
{
    const unsigned bit = duel_key_bit(scancode);
    if (bit == 0)
        return inner().key_down(scancode);
    if (last.held & bit)
        return true;
    return !(last.owned & bit) && inner().key_down(scancode);
}
