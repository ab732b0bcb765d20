// The desktop's controls and their defaults.

#include "platform/controls.h"

#include <allegro.h>


namespace {

// Each control's bit in the input word, in the order of control_id.
const unsigned INPUT_BITS[CONTROL_COUNT] = {
    PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT,
    BTN_B, BTN_X, BTN_Y, BTN_A, BTN_R, BTN_L, BTN_CLICK,
    WEAPON_SHIELD_1, WEAPON_LASER_1, WEAPON_SHIELD_2, WEAPON_LASER_2,
};

control_map make_defaults()
{
    control_map map;
    map.keys[CONTROL_UP] = {KEY_UP};
    map.keys[CONTROL_DOWN] = {KEY_DOWN};
    map.keys[CONTROL_LEFT] = {KEY_LEFT};
    map.keys[CONTROL_RIGHT] = {KEY_RIGHT};
    map.keys[CONTROL_B] = {KEY_D, KEY_SPACE, KEY_ENTER};
    map.keys[CONTROL_X] = {KEY_S, KEY_ESC, KEY_BACKSPACE};
    map.keys[CONTROL_Y] = {KEY_W};
    map.keys[CONTROL_A] = {KEY_A};
    map.keys[CONTROL_R] = {KEY_R, KEY_LCONTROL};
    map.keys[CONTROL_L] = {KEY_L, KEY_RCONTROL};
    map.keys[CONTROL_CLICK] = {KEY_TAB};
    for (int c = CONTROL_SHIELD_1; c <= CONTROL_LASER_2; c++)
        map.keys[c] = {duel_key(INPUT_BITS[c])};
    // A gamepad's buttons as Linux numbers them (south, east, west, north, left
    // and right shoulder, left stick press), put where the handheld has them:
    // B right, X bottom, Y top, A left.
    const int pad[HANDHELD_BUTTONS] = {1, 0, 3, 2, 5, 4, 9};
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        map.pad_button[i] = pad[i];
    return map;
}


} // namespace

int control_button(int control)
{
    return control >= CONTROL_B && control <= CONTROL_CLICK ? control - CONTROL_B : -1;
}

unsigned control_input_bit(int control)
{
    return control >= 0 && control < CONTROL_COUNT ? INPUT_BITS[control] : 0;
}

const control_map &default_controls()
{
    static const control_map defaults = make_defaults();
    return defaults;
}

bool key_is_reserved(int code)
{
    return code == KEY_F11;
}

bool any_key_held(const volatile char *keys, const std::vector<int> &codes)
{
    for (int code : codes)
        if (code > 0 && code < KEY_MAX && keys[code])
            return true;
    return false;
}

bool duel_key_held(const volatile char *keys, const control_map &controls, int scancode)
{
    const unsigned bit = duel_key_bit(scancode);
    for (int c = CONTROL_SHIELD_1; bit != 0 && c <= CONTROL_LASER_2; c++)
        if (INPUT_BITS[c] == bit)
            return any_key_held(keys, controls.keys[c]);
    return scancode > 0 && scancode < KEY_MAX && keys[scancode] != 0;
}
