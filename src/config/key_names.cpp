// The names of the controls and keys in the settings file, as the manual lists them.

#include "config/key_names.h"

#include <allegro.h>

#include <cctype>

namespace {

// Setting names, in control_id order.
const char *const CONTROL_NAMES[CONTROL_COUNT] = {
    "up", "down", "left", "right", "b", "x", "y", "a", "r", "l", "click",
    "shield_1", "laser_1", "shield_2", "laser_2",
};

} // namespace

// Searched from the top, so a code or a name entered twice is found at its first row. These are
// the names key_list_text writes, and none holds a comma, which it puts between them.
const named_key NAMED_KEYS[] = {
    {KEY_A, "A"}, {KEY_B, "B"}, {KEY_C, "C"}, {KEY_D, "D"}, {KEY_E, "E"}, {KEY_F, "F"}, {KEY_G, "G"},
    {KEY_H, "H"}, {KEY_I, "I"}, {KEY_J, "J"}, {KEY_K, "K"}, {KEY_L, "L"}, {KEY_M, "M"}, {KEY_N, "N"},
    {KEY_O, "O"}, {KEY_P, "P"}, {KEY_Q, "Q"}, {KEY_R, "R"}, {KEY_S, "S"}, {KEY_T, "T"}, {KEY_U, "U"},
    {KEY_V, "V"}, {KEY_W, "W"}, {KEY_X, "X"}, {KEY_Y, "Y"}, {KEY_Z, "Z"},
    {KEY_0, "0"}, {KEY_1, "1"}, {KEY_2, "2"}, {KEY_3, "3"}, {KEY_4, "4"},
    {KEY_5, "5"}, {KEY_6, "6"}, {KEY_7, "7"}, {KEY_8, "8"}, {KEY_9, "9"},
    {KEY_F1, "F1"}, {KEY_F2, "F2"}, {KEY_F3, "F3"}, {KEY_F4, "F4"}, {KEY_F5, "F5"}, {KEY_F6, "F6"},
    {KEY_F7, "F7"}, {KEY_F8, "F8"}, {KEY_F9, "F9"}, {KEY_F10, "F10"}, {KEY_F11, "F11"}, {KEY_F12, "F12"},
    {KEY_UP, "Up"}, {KEY_DOWN, "Down"}, {KEY_LEFT, "Left"}, {KEY_RIGHT, "Right"},
    {KEY_SPACE, "Space"}, {KEY_ENTER, "Enter"}, {KEY_ESC, "Escape"}, {KEY_BACKSPACE, "Backspace"},
    {KEY_TAB, "Tab"},
    {KEY_INSERT, "Insert"}, {KEY_DEL, "Delete"}, {KEY_HOME, "Home"}, {KEY_END, "End"},
    {KEY_PGUP, "Page Up"}, {KEY_PGDN, "Page Down"},
    {KEY_LSHIFT, "Left Shift"}, {KEY_RSHIFT, "Right Shift"}, {KEY_LCONTROL, "Left Ctrl"},
    {KEY_RCONTROL, "Right Ctrl"}, {KEY_ALT, "Left Alt"}, {KEY_ALTGR, "Alt Gr"},
    {KEY_LWIN, "Left Win"}, {KEY_RWIN, "Right Win"}, {KEY_MENU, "Menu"},
    {KEY_CAPSLOCK, "Caps Lock"}, {KEY_NUMLOCK, "Num Lock"}, {KEY_SCRLOCK, "Scroll Lock"},
    {KEY_PRTSCR, "Print"}, {KEY_PAUSE, "Pause"},
    {KEY_0_PAD, "Pad 0"}, {KEY_1_PAD, "Pad 1"}, {KEY_2_PAD, "Pad 2"}, {KEY_3_PAD, "Pad 3"},
    {KEY_4_PAD, "Pad 4"}, {KEY_5_PAD, "Pad 5"}, {KEY_6_PAD, "Pad 6"}, {KEY_7_PAD, "Pad 7"},
    {KEY_8_PAD, "Pad 8"}, {KEY_9_PAD, "Pad 9"},
    {KEY_SLASH_PAD, "Pad /"}, {KEY_ASTERISK, "Pad *"}, {KEY_MINUS_PAD, "Pad -"}, {KEY_PLUS_PAD, "Pad +"},
    {KEY_DEL_PAD, "Pad ."}, {KEY_ENTER_PAD, "Pad Enter"},
    // The punctuation keys of a US keyboard, and the extra key beside left Shift on European ones.
    {KEY_MINUS, "Minus"}, {KEY_EQUALS, "Equals"}, {KEY_OPENBRACE, "Left Bracket"},
    {KEY_CLOSEBRACE, "Right Bracket"}, {KEY_COLON, "Semicolon"}, {KEY_QUOTE, "Apostrophe"},
    {KEY_BACKSLASH, "Backslash"}, {KEY_COMMA, "Comma"}, {KEY_STOP, "Period"}, {KEY_SLASH, "Slash"},
    {KEY_TILDE, "Grave"}, {KEY_BACKSLASH2, "Less"},
};

const int NAMED_KEY_COUNT = static_cast<int>(sizeof NAMED_KEYS / sizeof NAMED_KEYS[0]);

// Other spellings that keys_named takes after NAMED_KEYS. key_name does not look here, so "Esc" is
// understood but listed as "Escape". The last number is a second key, or 0 for none: "Ctrl" stands
// for the left and the right one.
const key_alias KEY_ALIASES[] = {
    {"Return", KEY_ENTER, 0}, {"Esc", KEY_ESC, 0}, {"Del", KEY_DEL, 0}, {"Ins", KEY_INSERT, 0},
    {"PgUp", KEY_PGUP, 0}, {"PgDn", KEY_PGDN, 0}, {"PageUp", KEY_PGUP, 0}, {"PageDown", KEY_PGDN, 0},
    {"Left Control", KEY_LCONTROL, 0}, {"Right Control", KEY_RCONTROL, 0},
    {"Right Alt", KEY_ALTGR, 0}, {"AltGr", KEY_ALTGR, 0}, {"Print Screen", KEY_PRTSCR, 0},
    {"Ctrl", KEY_LCONTROL, KEY_RCONTROL}, {"Control", KEY_LCONTROL, KEY_RCONTROL},
    {"Shift", KEY_LSHIFT, KEY_RSHIFT}, {"Alt", KEY_ALT, KEY_ALTGR}, {"Win", KEY_LWIN, KEY_RWIN},
};

const int KEY_ALIAS_COUNT = static_cast<int>(sizeof KEY_ALIASES / sizeof KEY_ALIASES[0]);

// Works byte by byte. Without the unsigned char cast, a byte above 127 could reach tolower as a
// negative number, which is undefined.
std::string lowered(const std::string &text)
{
    std::string low;
    for (char c : text)
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low;
}

// Strips spaces and tabs at both ends only; the space inside "Page Up" stays. For " Up " the first
// kept index is 1 and the last 2, so two characters are copied.
std::string trimmed(const std::string &text)
{
    std::string::size_type first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives nullptr for a number outside 0 to CONTROL_COUNT - 1, so callers can pass one unchecked.
const char *control_name(int control)
{
    return control >= 0 && control < CONTROL_COUNT ? CONTROL_NAMES[control] : nullptr;
}

// Only the given name is lowered, so entries of CONTROL_NAMES must be lowercase to be found.
// Blanks are not trimmed here, unlike in keys_named: " up" gives -1.
int control_named(const std::string &name)
{
    std::string low = lowered(name);
    for (int c = 0; c < CONTROL_COUNT; c++)
        if (low == CONTROL_NAMES[c])
            return c;
    return -1;
}

// Gives nullptr for a code without a row in NAMED_KEYS.
const char *key_name(int code)
{
    for (int i = 0; i < NAMED_KEY_COUNT; i++)
        if (NAMED_KEYS[i].code == code)
            return NAMED_KEYS[i].name;
    return nullptr;
}

// For places that need exactly one key: "Left Ctrl" gives its code, while "Ctrl", which means two
// keys, gives -1 just as an unknown name does.
int key_named(const std::string &name)
{
    std::vector<int> codes = keys_named(name);
    return codes.size() == 1 ? codes[0] : -1;
}

// Ignores case and blanks around the name. The result holds one code, two for an alias of a pair
// (left key first), or none when the name is unknown or blank.
std::vector<int> keys_named(const std::string &name)
{
    std::string low = lowered(trimmed(name));
    for (int i = 0; i < NAMED_KEY_COUNT; i++)
        if (low == lowered(NAMED_KEYS[i].name))
            return {NAMED_KEYS[i].code};
    for (int i = 0; i < KEY_ALIAS_COUNT; i++)
        if (low == lowered(KEY_ALIASES[i].name))
            return KEY_ALIASES[i].other ? std::vector<int>{KEY_ALIASES[i].code, KEY_ALIASES[i].other}
                                        : std::vector<int>{KEY_ALIASES[i].code};
    return {};
}

// Up and Escape give "Up, Escape"; no codes give "".
std::string key_list_text(const std::vector<int> &codes)
{
    std::string text;
    for (int code : codes) {
        if (!text.empty())
            text += ", ";
        const char *name = key_name(code);
        // A code without a name still takes its place in the list, but "?" is in neither table, so
        // keys_named would not read it back.
        text += name ? name : "?";
    }
    return text;
}
