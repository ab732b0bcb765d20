// The desktop's controls and their defaults.

#include "platform/controls.h"

#include <allegro.h>

#include <cctype>

namespace {

// Setting names, in control_id order.
const char *const CONTROL_NAMES[CONTROL_COUNT] = {
    "up", "down", "left", "right", "b", "x", "y", "a", "r", "l", "click",
    "shield_1", "laser_1", "shield_2", "laser_2",
};

// The keys the duel asks for, in the order of its controls.
const int DUEL_KEYS[4] = {KEY_DEL, KEY_RSHIFT, KEY_1, KEY_2};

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
    for (int i = 0; i < 4; i++)
        map.keys[CONTROL_SHIELD_1 + i] = {DUEL_KEYS[i]};
    // A gamepad's buttons as Linux numbers them (south, east, west, north, left
    // and right shoulder, left stick press), put where the handheld has them:
    // B right, X bottom, Y top, A left.
    const int pad[HANDHELD_BUTTONS] = {1, 0, 3, 2, 5, 4, 9};
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        map.pad_button[i] = pad[i];
    return map;
}


} // namespace

std::string lowered(const std::string &text)
{
    std::string low;
    for (char c : text)
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low;
}

std::string trimmed(const std::string &text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int control_button(int control)
{
    return control >= CONTROL_B && control <= CONTROL_CLICK ? control - CONTROL_B : -1;
}

const char *control_name(int control)
{
    return control >= 0 && control < CONTROL_COUNT ? CONTROL_NAMES[control] : nullptr;
}

int control_named(const std::string &name)
{
    std::string low = lowered(name);
    for (int c = 0; c < CONTROL_COUNT; c++)
        if (low == CONTROL_NAMES[c])
            return c;
    return -1;
}

const control_map &default_controls()
{
    static const control_map defaults = make_defaults();
    return defaults;
}

const char *key_name(int code)
{
    for (int i = 0; i < NAMED_KEY_COUNT; i++)
        if (NAMED_KEYS[i].code == code)
            return NAMED_KEYS[i].name;
    return nullptr;
}

int key_named(const std::string &name)
{
    std::string low = lowered(trimmed(name));
    for (int i = 0; i < NAMED_KEY_COUNT; i++)
        if (low == lowered(NAMED_KEYS[i].name))
            return NAMED_KEYS[i].code;
    return -1;
}

std::string key_list_text(const std::vector<int> &codes)
{
    std::string text;
    for (int code : codes) {
        if (!text.empty())
            text += ", ";
        const char *name = key_name(code);
        text += name ? name : "?";
    }
    return text;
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
    for (int i = 0; i < 4; i++)
        if (scancode == DUEL_KEYS[i])
            return any_key_held(keys, controls.keys[CONTROL_SHIELD_1 + i]);
    return scancode > 0 && scancode < KEY_MAX && keys[scancode] != 0;
}
