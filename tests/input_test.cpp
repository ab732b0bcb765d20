// The debouncing waits, and how the keyboard and a gamepad fill joystick 0.

#include "platform/desktop.h"
#include "platform/headless.h"
#include "shell/input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Runs a wait against a script and tells the virtual time it returned at.
template <typename Wait> long returns_at(input_script script, Wait wait)
{
    // The clock is virtual and starts from 0 with each new back end, so the times the tests expect
    // do not depend on the speed of the machine.
    headless_platform headless(std::move(script));
    platform_select(&headless);
    wait();
    return headless.now();
}

TEST(waits, any_button_needs_a_held_button_released_and_pressed_again)
{
    input_script script;
    // B is held from 0 to 100 ms, nothing until 200, then L. A return just after 200 shows that
    // the button already down at the start was not taken as the press; the 10 ms allowed are for
    // the polling step.
    script.hold(BTN_B, 100).idle(100).hold(BTN_L, 100).idle(100);
    long t = returns_at(script, wait_any_button);
    EXPECT_GT(t, 200);
    EXPECT_LE(t, 210);
}

TEST(waits, every_button_counts_as_held_including_click)
{
    const unsigned buttons[] = {BTN_B, BTN_X, BTN_Y, BTN_A, BTN_R, BTN_L, BTN_CLICK};
    for (unsigned button : buttons) {
        input_script script;
        script.idle(50).hold(button, 100).idle(100);
        // With 1 as its second argument the wait ends once a button is down, here at 50 ms; with 0
        // it ends once none is.
        long t = returns_at(script, [] { wait_buttons(0, 1); });
        EXPECT_GT(t, 50) << "button bit " << button;
        EXPECT_LE(t, 60) << "button bit " << button;
    }
}

TEST(waits, pad_directions_are_not_buttons)
{
    input_script script;
    // The four directions are held until 100 ms and A goes down then, so a return any earlier
    // would mean a direction had counted as a button.
    script.hold(PAD_LEFT | PAD_UP | PAD_RIGHT | PAD_DOWN, 100).hold(BTN_A, 50).idle(50);
    long t = returns_at(script, [] { wait_buttons(0, 1); });
    EXPECT_GT(t, 100);
}

TEST(waits, released_buttons_return_after_one_poll_and_five_ms)
{
    input_script script;
    script.idle(100);
    // Exactly 5, not a range: the first poll already finds nothing held, and only the closing
    // pause moves the clock.
    EXPECT_EQ(returns_at(script, [] { wait_buttons(0, 0); }), 5);
    EXPECT_EQ(returns_at(script, wait_stick_centred), 5);
}

TEST(waits, stick_centred_waits_until_a_diagonal_is_fully_let_go)
{
    input_script script;
    // Up and left are held until 100 ms, left alone until 150, then B until 200. A return between
    // 150 and 160 therefore falls while B is still down.
    script.hold(PAD_UP | PAD_LEFT, 100).hold(PAD_LEFT, 50).hold(BTN_B, 50).idle(50);
    long t = returns_at(script, wait_stick_centred);
    // Buttons do not matter to the stick: it is centred once the left push ends.
    EXPECT_GT(t, 150);
    EXPECT_LE(t, 160);
}

TEST(waits, the_stick_is_centred_only_with_all_four_directions_let_go_and_no_button_held_is_a_release)
{
    // Every direction alone and every two, three or four of them: the wait goes
    // on while any is held. Likewise any one button keeps wait_buttons(0, 0) waiting.
    const unsigned directions[] = {PAD_LEFT, PAD_RIGHT, PAD_UP, PAD_DOWN};
    // Each bit of subset picks one direction, so 5 (bits 0 and 2) holds left and up. 0 is left out
    // because with nothing held the wait would return at once.
    for (unsigned subset = 1; subset < 16; subset++) {
        unsigned held = 0;
        for (int i = 0; i < 4; i++)
            if (subset & (1u << i))
                held |= directions[i];
        input_script script;
        // The idle after the hold is needed: the wait has to see the release before the script
        // runs out, which would throw game_left instead.
        script.hold(held, 100).idle(50);
        long t = returns_at(script, wait_stick_centred);
        EXPECT_GT(t, 100) << "held " << held;
        EXPECT_LE(t, 110) << "held " << held;
    }
    for (unsigned button : {BTN_B, BTN_X, BTN_Y, BTN_A, BTN_R, BTN_L, BTN_CLICK}) {
        input_script script;
        script.hold(button, 100).idle(50);
        long t = returns_at(script, [] { wait_buttons(0, 0); });
        EXPECT_GT(t, 100) << "button bit " << button;
        EXPECT_LE(t, 110) << "button bit " << button;
    }
}

TEST(waits, a_script_that_runs_out_ends_the_wait)
{
    input_script script;
    // The script ends with B still down, so the release never comes. The exception has to break
    // out of the wait, which would otherwise go on for ever.
    script.hold(BTN_B, 100);
    headless_platform headless(script);
    platform_select(&headless);
    EXPECT_THROW(wait_buttons(0, 0), game_left);
}

TEST(joystick_zero, looks_like_the_handheld_whatever_fills_it)
{
    handheld_pad_state state;
    state.left = true;
    state.up = true;
    state.buttons[6] = 1;
    JOYSTICK_INFO info;
    // Cleared first, so that a field write_to leaves alone reads as 0 and not as whatever was on
    // the stack.
    std::memset(&info, 0, sizeof info);
    state.write_to(info);
    EXPECT_EQ(info.num_sticks, 1);
    EXPECT_EQ(info.num_buttons, 7);
    EXPECT_EQ(info.stick[0].num_axis, 2);
    EXPECT_STREQ(info.stick[0].name, "Thumbstick");
    EXPECT_EQ(info.stick[0].axis[0].d1, 1);
    EXPECT_EQ(info.stick[0].axis[0].d2, 0);
    EXPECT_EQ(info.stick[0].axis[1].d1, 1);
    EXPECT_EQ(info.stick[0].axis[1].d2, 0);
    // The position stays 0 although left is held: the push shows only in the digital d1 and d2
    // flags.
    EXPECT_EQ(info.stick[0].axis[0].pos, 0);
    EXPECT_STREQ(info.button[6].name, "Click");
    EXPECT_EQ(info.button[6].b, 1);
    EXPECT_EQ(info.button[0].b, 0);
}

TEST(joystick_zero, keyboard_map)
{
    struct row {
        int scancode;
        int button;   // -1 for a pad direction
        // A pointer to the member that the key should set. It is null in the button rows, and is
        // followed only where button is -1.
        bool handheld_pad_state::*direction;
    };
    const row rows[] = {
        {KEY_LEFT, -1, &handheld_pad_state::left},   {KEY_RIGHT, -1, &handheld_pad_state::right},
        {KEY_UP, -1, &handheld_pad_state::up},       {KEY_DOWN, -1, &handheld_pad_state::down},
        {KEY_D, 0, nullptr},     {KEY_SPACE, 0, nullptr}, {KEY_ENTER, 0, nullptr},
        {KEY_S, 1, nullptr},     {KEY_ESC, 1, nullptr},   {KEY_BACKSPACE, 1, nullptr},
        {KEY_W, 2, nullptr},     {KEY_A, 3, nullptr},     {KEY_R, 4, nullptr},
        {KEY_LCONTROL, 4, nullptr}, {KEY_L, 5, nullptr},  {KEY_RCONTROL, 5, nullptr},
        {KEY_TAB, 6, nullptr},
    };
    for (const row &r : rows) {
        // A new, empty key table for each row, so that exactly one key is down and a button seen
        // below can come only from it.
        char keys[KEY_MAX] = {};
        keys[r.scancode] = 1;
        handheld_pad_state state = pad_state_from_keys(keys);
        int held_buttons = 0;
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            held_buttons += state.buttons[b];
        if (r.button >= 0) {
            // The count catches a key that presses a second button besides the expected one, which
            // the next check alone would miss.
            EXPECT_EQ(held_buttons, 1) << "key " << r.scancode;
            EXPECT_EQ(state.buttons[r.button], 1) << "key " << r.scancode;
            EXPECT_FALSE(state.left || state.right || state.up || state.down) << "key " << r.scancode;
        } else {
            EXPECT_EQ(held_buttons, 0) << "key " << r.scancode;
            EXPECT_TRUE(state.*r.direction) << "key " << r.scancode;
        }
    }
    // The duel's own keys press no button.
    for (int code : {KEY_RSHIFT, KEY_DEL, KEY_1, KEY_2}) {
        char keys[KEY_MAX] = {};
        keys[code] = 1;
        handheld_pad_state state = pad_state_from_keys(keys);
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            EXPECT_EQ(state.buttons[b], 0) << "key " << code;
    }
}

TEST(joystick_zero, gamepad_face_buttons_sit_where_the_handheld_has_them)
{
    JOYSTICK_INFO pad;
    std::memset(&pad, 0, sizeof pad);
    // Enough buttons to cover the highest one in the table below, pad button 9.
    pad.num_buttons = 11;
    pad.num_sticks = 2;
    pad.stick[0].num_axis = 2;
    pad.stick[1].num_axis = 2;
    // A pad's right face button is the handheld's B, its bottom one X.
    const int pad_to_handheld[][2] = {{1, 0}, {0, 1}, {3, 2}, {2, 3}, {5, 4}, {4, 5}, {9, 6}};
    for (const auto &pair : pad_to_handheld) {
        // Lets go of the button from the previous pair, so that only one is down at a time. For
        // {3, 2}, pad button 3 must show up as handheld button 2.
        std::memset(pad.button, 0, sizeof pad.button);
        pad.button[pair[0]].b = 1;
        handheld_pad_state state = pad_state_from_gamepad(pad);
        EXPECT_EQ(state.buttons[pair[1]], 1) << "pad button " << pair[0];
    }
    // The second stick (a hat) steers as well, and the keyboard adds to it.
    std::memset(pad.button, 0, sizeof pad.button);
    // Only the second stick is pushed, so the down seen at the end can come from nowhere else.
    pad.stick[1].axis[1].d2 = 1;
    handheld_pad_state state = pad_state_from_gamepad(pad);
    char keys[KEY_MAX] = {};
    keys[KEY_LEFT] = 1;
    // The merge keeps what either source holds: down from the pad and left from the keyboard,
    // while up, held by neither, stays false.
    state |= pad_state_from_keys(keys);
    EXPECT_TRUE(state.down);
    EXPECT_TRUE(state.left);
    EXPECT_FALSE(state.up);
}

} // namespace
