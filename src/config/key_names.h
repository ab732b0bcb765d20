#pragma once
// The names players write in the settings file: of the controls ("up", "b",
// "laser_1") and of the keys ("Right Shift", "K", "Pad Enter").

#include "platform/controls.h"

#include <string>
#include <vector>

// The setting's name of a control in [keys] and [gamepad]: "up", "b", "laser_1".
const char *control_name(int control);
// The control a setting's name stands for (case ignored), or -1.
int control_named(const std::string &name);

// A key's name as the manual writes it ("Right Shift", "K", "Pad Enter"), or
// nullptr for a key without one.
const char *key_name(int code);
// The text in lower case (names in the settings are read without regard to case).
std::string lowered(const std::string &text);
// The text without the blanks and tabs at either end.
std::string trimmed(const std::string &text);
// The key of a name or of an alias for one key, case and surrounding spaces
// ignored; -1 for none (and for an alias of two keys).
int key_named(const std::string &name);
// The keys a name stands for: one, or both of a left and right pair for the
// aliases "Ctrl", "Shift", "Alt" and "Win"; empty for an unknown name.
std::vector<int> keys_named(const std::string &name);
// A list of keys as a setting writes it: "D, Space, Enter".
std::string key_list_text(const std::vector<int> &codes);

// The keys that have names, in the manual's order: {code, name}.
struct named_key {
    int code;            // Allegro KEY_* code
    const char *name;    // its name in the settings file
};
extern const named_key NAMED_KEYS[];
extern const int NAMED_KEY_COUNT;

// The other names players type for keys ("Esc", "PgUp", "Ctrl"): {name, key,
// the second key an alias of a left and right pair stands for, or 0}.
struct key_alias {
    const char *name;   // as players type it
    int code;           // Allegro KEY_* code
    int other;          // the right-hand key of a pair, or 0
};
extern const key_alias KEY_ALIASES[];
extern const int KEY_ALIAS_COUNT;
