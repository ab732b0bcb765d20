// The desktop's control map: key names, remapped keys and pad buttons into
// joystick 0, and the duel's four keys read through the map.

#include "config/key_names.h"
#include "platform/desktop.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(key_names, every_name_is_one_key_found_in_any_case_and_listed_in_the_readme)
{
    std::ifstream in(VELTRANO_SOURCE_DIR "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    std::set<int> codes;
    std::set<std::string> names;
    for (int i = 0; i < NAMED_KEY_COUNT; i++) {
        const named_key &k = NAMED_KEYS[i];
        EXPECT_TRUE(codes.insert(k.code).second) << k.name << ": a second name for one key";
        std::string lower, upper;
        for (const char *c = k.name; *c; c++) {
            lower += static_cast<char>(std::tolower(*c));
            upper += static_cast<char>(std::toupper(*c));
        }
        EXPECT_TRUE(names.insert(lower).second) << k.name;
        EXPECT_EQ(key_named(k.name), k.code) << k.name;
        EXPECT_EQ(key_named(lower), k.code) << k.name;
        EXPECT_EQ(key_named("  " + upper + " "), k.code) << k.name;
        EXPECT_STREQ(key_name(k.code), k.name);
        // No comma: the list could not hold it.
        EXPECT_EQ(std::strchr(k.name, ','), nullptr) << k.name;
        EXPECT_NE(readme.str().find(std::string("`") + k.name + "`"), std::string::npos)
            << k.name << " is not in the README's list of key names";
    }
    for (const char *unknown : {"", "Foo", "RightShift", "Right  Shift", "Shifts", "Ctrl Left", "F13", "Pad", "K K"}) {
        EXPECT_EQ(key_named(unknown), -1) << unknown;
        EXPECT_TRUE(keys_named(unknown).empty()) << unknown;
    }
    // Every default key has a name, so the default file can write it.
    for (int c = 0; c < CONTROL_COUNT; c++)
        for (int code : default_controls().keys[c])
            EXPECT_NE(key_name(code), nullptr) << control_name(c);
}

// The other names players type, in any case; Ctrl, Shift and Alt are both
// keys of their pair. The README and the manual (which the package installs)
// list every one.
TEST(key_names, the_usual_aliases_name_their_keys_and_are_listed)
{
    std::string docs;
    for (const char *file : {"/README.md", "/docs/veltrano.6"}) {
        std::ifstream in(std::string(VELTRANO_SOURCE_DIR) + file);
        std::stringstream text;
        text << in.rdbuf();
        docs += text.str();
    }
    struct row {
        const char *name;
        std::vector<int> keys;
    };
    const row rows[] = {
        {"Return", {KEY_ENTER}}, {"esc", {KEY_ESC}}, {"DEL", {KEY_DEL}}, {"Ins", {KEY_INSERT}},
        {"PgUp", {KEY_PGUP}}, {"PgDn", {KEY_PGDN}}, {"pageup", {KEY_PGUP}}, {"PageDown", {KEY_PGDN}},
        {"Ctrl", {KEY_LCONTROL, KEY_RCONTROL}}, {"control", {KEY_LCONTROL, KEY_RCONTROL}},
        {"Shift", {KEY_LSHIFT, KEY_RSHIFT}}, {" ALT ", {KEY_ALT, KEY_ALTGR}}, {"Win", {KEY_LWIN, KEY_RWIN}},
        {"Left Alt", {KEY_ALT}}, {"Right Alt", {KEY_ALTGR}}, {"AltGr", {KEY_ALTGR}},
        {"Left Control", {KEY_LCONTROL}}, {"Right Control", {KEY_RCONTROL}}, {"Print Screen", {KEY_PRTSCR}},
    };
    for (const row &r : rows)
        EXPECT_EQ(keys_named(r.name), r.keys) << r.name;
    for (int i = 0; i < KEY_ALIAS_COUNT; i++) {
        const key_alias &a = KEY_ALIASES[i];
        EXPECT_FALSE(keys_named(a.name).empty()) << a.name;
        EXPECT_EQ(key_named(a.name), a.other ? -1 : a.code) << a.name;
        EXPECT_NE(docs.find(std::string("`") + a.name + "`"), std::string::npos) << a.name << " is not in the README";
        EXPECT_NE(docs.find(std::string("Cm ") + a.name), std::string::npos) << a.name << " is not in the manual";
        for (int k = 0; k < NAMED_KEY_COUNT; k++)
            EXPECT_NE(lowered(a.name), lowered(NAMED_KEYS[k].name)) << a.name << " is a key's own name too";
    }
    // The manual names its own system: an empty .Os renders as the host's (a BSD manual).
    EXPECT_NE(docs.find("\n.Os Veltrano\n"), std::string::npos);
}

TEST(controls, remapped_keys_press_their_handheld_buttons_and_the_old_ones_nothing)
{
    control_map map = default_controls();
    map.keys[CONTROL_B] = {KEY_K};
    map.keys[CONTROL_Y] = {KEY_Z};
    map.keys[CONTROL_UP] = {KEY_I, KEY_8_PAD};
    struct row {
        int code;
        int button;   // -1: none
        bool up;
    };
    const row rows[] = {
        {KEY_K, 0, false}, {KEY_SPACE, -1, false}, {KEY_D, -1, false}, {KEY_ENTER, -1, false},
        {KEY_Z, 2, false}, {KEY_W, -1, false}, {KEY_I, -1, true}, {KEY_8_PAD, -1, true}, {KEY_UP, -1, false},
        {KEY_S, 1, false},   // what the file did not change stays
    };
    for (const row &r : rows) {
        char keys[KEY_MAX] = {};
        keys[r.code] = 1;
        handheld_pad_state state = pad_state_from_keys(keys, map);
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            EXPECT_EQ(state.buttons[b], b == r.button ? 1 : 0) << "key " << key_name(r.code) << ", button " << b;
        EXPECT_EQ(state.up, r.up) << key_name(r.code);
        EXPECT_FALSE(state.down || state.left || state.right) << key_name(r.code);
    }
}

TEST(controls, the_duel_keys_are_read_through_the_map)
{
    control_map map = default_controls();
    map.keys[CONTROL_SHIELD_1] = {KEY_K};
    map.keys[CONTROL_LASER_2] = {KEY_3, KEY_4};
    struct row {
        int held;
        int asked;     // what the duel asks for
        bool answer;
    };
    const row rows[] = {
        {KEY_K, KEY_DEL, true}, {KEY_DEL, KEY_DEL, false},
        {KEY_4, KEY_2, true}, {KEY_2, KEY_2, false},
        {KEY_RSHIFT, KEY_RSHIFT, true}, {KEY_1, KEY_1, true},   // unchanged ones stay
        {KEY_K, KEY_RSHIFT, false}, {KEY_3, KEY_1, false},
    };
    for (const row &r : rows) {
        char keys[KEY_MAX] = {};
        keys[r.held] = 1;
        EXPECT_EQ(duel_key_held(keys, map, r.asked), r.answer) << key_name(r.held) << " asked as " << key_name(r.asked);
    }
}

TEST(controls, pad_buttons_come_from_the_map)
{
    control_map map = default_controls();
    map.pad_button[0] = 7;    // B on the pad's button 7
    map.pad_button[5] = 0;    // L on its button 0
    map.pad_button[1] = 6;    // X on its button 6
    JOYSTICK_INFO pad;
    std::memset(&pad, 0, sizeof pad);
    pad.num_buttons = 11;
    struct row {
        int pad_button;
        int handheld;   // -1: none
    };
    const row rows[] = {{7, 0}, {1, -1}, {0, 5}, {2, 3}};
    for (const row &r : rows) {
        std::memset(pad.button, 0, sizeof pad.button);
        pad.button[r.pad_button].b = 1;
        handheld_pad_state state = pad_state_from_gamepad(pad, map);
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            EXPECT_EQ(state.buttons[b], b == r.handheld ? 1 : 0) << "pad button " << r.pad_button << ", button " << b;
    }
    // A number beyond the pad's buttons presses nothing.
    map.pad_button[0] = 20;
    std::memset(pad.button, 0, sizeof pad.button);
    pad.button[20].b = 1;
    EXPECT_EQ(pad_state_from_gamepad(pad, map).buttons[0], 0);
}

} // namespace
