/*
 * Blocks on joystick state by polling and resting 5 ms in a loop, while the plain queries just
 * read what the last poll left in Allegro's joy array.
 */
#include "shell/input.h"

#include "platform/platform.h"

#include <allegro.h>

static bool any_button_held(int joystick)
{
    const JOYSTICK_INFO &info = joy[joystick];
    for (int i = 0; i < info.num_buttons; i++)
        if (info.button[i].b)
            return true;
    return false;
}

void wait_buttons(int joystick, int wanted)
{
    for (;;) {
        sys_poll_joystick();
        int held = any_button_held(joystick) ? 1 : 0;
        // The rest comes before the test, so even a wait already satisfied polls and rests once.
        sys_rest(5);
        if (held == wanted)
            return;
    }
}

void wait_any_button()
{
    // Without this first wait, a button still held from before would count as the new press.
    wait_buttons(0, 0);
    wait_buttons(0, 1);
}

void wait_stick_centred()
{
    for (;;) {
        sys_poll_joystick();
        sys_rest(5);
        if (!pad_left() && !pad_right() && !pad_up() && !pad_down())
            return;
    }
}

bool button_held(int button)
{
    return joy[0].button[button].b != 0;
}

bool pad_left()
{
    return joy[0].stick[0].axis[0].d1 != 0;
}

bool pad_right()
{
    return joy[0].stick[0].axis[0].d2 != 0;
}

bool pad_up()
{
    return joy[0].stick[0].axis[1].d1 != 0;
}

bool pad_down()
{
    return joy[0].stick[0].axis[1].d2 != 0;
}
