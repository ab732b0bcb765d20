#include "platform/seat_input.h"

#include "platform/desktop.h"

namespace {

const seat_layout SEATS[2] = {
    {CONTROL_UP, CONTROL_DOWN, CONTROL_LEFT, CONTROL_RIGHT, CONTROL_L, CONTROL_SHIELD_1, CONTROL_LASER_1},
    {CONTROL_Y, CONTROL_X, CONTROL_A, CONTROL_B, CONTROL_R, CONTROL_SHIELD_2, CONTROL_LASER_2},
};

// The duel asks for its keys by their default codes.
struct duel_key {
    int scancode;
    int control;
};
const duel_key DUEL_KEYS[4] = {
    {KEY_DEL, CONTROL_SHIELD_1}, {KEY_RSHIFT, CONTROL_LASER_1}, {KEY_1, CONTROL_SHIELD_2}, {KEY_2, CONTROL_LASER_2}};

bool has(unsigned controls, int control)
{
    return (controls & control_bit(control)) != 0;
}

} // namespace

unsigned seat_layout::all() const
{
    return control_bit(up) | control_bit(down) | control_bit(left) | control_bit(right) | control_bit(fire) |
           control_bit(shield) | control_bit(laser);
}

const seat_layout &seat_controls(int seat)
{
    return SEATS[seat == SECOND_SEAT ? 1 : 0];
}

unsigned controls_of_joystick(const JOYSTICK_INFO &info)
{
    unsigned controls = 0;
    const JOYSTICK_STICK_INFO &stick = info.stick[0];
    if (stick.axis[0].d1)
        controls |= control_bit(CONTROL_LEFT);
    if (stick.axis[0].d2)
        controls |= control_bit(CONTROL_RIGHT);
    if (stick.axis[1].d1)
        controls |= control_bit(CONTROL_UP);
    if (stick.axis[1].d2)
        controls |= control_bit(CONTROL_DOWN);
    for (int button = 0; button < HANDHELD_BUTTONS && button < info.num_buttons; button++)
        if (info.button[button].b)
            controls |= control_bit(CONTROL_B + button);
    return controls;
}

void write_controls_to_joystick(unsigned controls, JOYSTICK_INFO &info)
{
    handheld_pad_state pad;
    pad.left = has(controls, CONTROL_LEFT);
    pad.right = has(controls, CONTROL_RIGHT);
    pad.up = has(controls, CONTROL_UP);
    pad.down = has(controls, CONTROL_DOWN);
    for (int button = 0; button < HANDHELD_BUTTONS; button++)
        pad.buttons[button] = has(controls, CONTROL_B + button) ? 1 : 0;
    pad.write_to(info);
}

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
    const unsigned person = controls_of_joystick(joy[0]);
    unsigned shown = (person & ~last.owned) | last.held;
    // The chord that leaves a duel stays the person's whoever steers.
    if ((person & LEAVE_CHORD) == LEAVE_CHORD)
        shown |= LEAVE_CHORD;
    write_controls_to_joystick(shown, joy[0]);
}

bool seat_backend::key_down(int scancode)
{
    for (const duel_key &key : DUEL_KEYS) {
        if (key.scancode != scancode)
            continue;
        if (has(last.held, key.control))
            return true;
        return !has(last.owned, key.control) && inner().key_down(scancode);
    }
    return inner().key_down(scancode);
}
