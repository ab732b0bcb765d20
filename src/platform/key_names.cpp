// The names of the keys in the settings file, as the README lists them.

#include "platform/controls.h"

#include <allegro.h>

// Pairs each Allegro key code with the name the settings file uses. The rows are grouped by kind
// of key, so a code is not an index: KEY_A stands at index 0 and KEY_0 at 26, after the letters. A
// lookup has to compare entries in either direction. Codes and names each occur once, which keeps
// both directions unambiguous; "1" and "Pad 1" are different keys. Some names contain a space,
// such as "Page Up", so a name must be matched whole.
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
    {KEY_RCONTROL, "Right Ctrl"}, {KEY_ALT, "Alt"}, {KEY_ALTGR, "Alt Gr"},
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

// The table has no end marker, so a loop over it needs this count. It follows the table by itself
// when a row is added, since the size of the whole array is divided by that of one entry. It has
// to stand where the initialiser has fixed the array's length.
const int NAMED_KEY_COUNT = static_cast<int>(sizeof NAMED_KEYS / sizeof NAMED_KEYS[0]);
