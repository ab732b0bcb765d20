// The window's and fullscreen's scale, and the fullscreen keys.

#include "platform/desktop_display.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(desktop_window, largest_whole_scale_up_to_four_that_fits_the_work_area)
{
    struct scale_case {
        desktop_area area;
        int scale;
    };
    // display, work area (0: no window manager), frame (title bar and borders).
    const scale_case cases[] = {
        // No window manager (Xvfb): the whole display, no frame.
        {{1920, 1080, 0, 0, 0, 0}, 4},
        {{1280, 1024, 0, 0, 0, 0}, 4},
        {{1280, 960, 0, 0, 0, 0}, 4},
        {{1279, 960, 0, 0, 0, 0}, 3},
        {{1024, 768, 0, 0, 0, 0}, 3},
        {{800, 600, 0, 0, 0, 0}, 2},
        {{640, 480, 0, 0, 0, 0}, 2},
        {{639, 480, 0, 0, 0, 0}, 1},
        {{320, 240, 0, 0, 0, 0}, 1},
        {{100, 100, 0, 0, 0, 0}, 1},
        {{3840, 2160, 0, 0, 0, 0}, 4},
        // A panel and a title bar: 4x (960 high) no longer fits 1024 or 960 lines.
        {{1280, 1024, 1280, 992, 2, 37}, 3},
        {{1280, 1024, 1280, 1024, 0, 30}, 4},
        {{1280, 1024, 1280, 1024, 0, 65}, 3},
        {{1280, 960, 1280, 928, 2, 37}, 3},
        {{1280, 960, 1280, 960, 0, 1}, 3},
        {{1920, 1080, 1920, 1053, 2, 37}, 4},
        // A side panel eats width: 4x needs 1280 columns plus the borders.
        {{1366, 768, 1366, 741, 2, 37}, 2},
        {{1400, 1050, 1270, 1050, 2, 37}, 3},
        {{1400, 1050, 1400, 1050, 2, 37}, 4},
        {{1024, 768, 1024, 740, 8, 40}, 2},
        // Whatever is left, the window is at least 1x.
        {{640, 480, 640, 440, 8, 40}, 1},
        {{320, 240, 320, 200, 8, 40}, 1},
    };
    for (const scale_case &c : cases) {
        const desktop_area &a = c.area;
        EXPECT_EQ(window_scale(a), c.scale) << "display " << a.display_w << "x" << a.display_h << ", work area "
                                            << a.work_w << "x" << a.work_h << ", frame " << a.frame_w << "+"
                                            << a.frame_h;
    }
}

TEST(desktop_fullscreen, largest_whole_scale_that_fits_the_display_without_a_limit)
{
    const int cases[][3] = {
        {1024, 768, 3}, {1280, 1024, 4}, {1920, 1080, 4}, {1920, 1200, 5}, {2560, 1440, 6},
        {3840, 2160, 9}, {7680, 4320, 18}, {800, 600, 2}, {640, 480, 2}, {320, 240, 1}, {300, 200, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fullscreen_scale(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

// A run of raw key events: scancode (bit 7 for let go) and whether Alt is held.
struct key_event {
    int scancode;
    bool alt;
};
constexpr int UP = 0x80;

TEST(fullscreen_keys, f11_and_alt_enter_toggle_once_per_press_and_enter_with_alt_presses_no_button)
{
    struct keys_case {
        const char *what;
        std::vector<key_event> events;
        bool toggled;       // an odd number of toggles was asked for
        bool enter_taken;   // Enter is the shortcut's after the events
    };
    const keys_case cases[] = {
        {"F11", {{KEY_F11, false}, {KEY_F11 | UP, false}}, true, false},
        {"F11 held, repeated by the keyboard", {{KEY_F11, false}, {KEY_F11, false}, {KEY_F11, false}}, true, false},
        {"F11 twice", {{KEY_F11, false}, {KEY_F11 | UP, false}, {KEY_F11, false}, {KEY_F11 | UP, false}}, false,
         false},
        {"F11 with Alt", {{KEY_F11, true}}, true, false},
        {"Alt+Enter, Enter still held", {{KEY_ENTER, true}}, true, true},
        {"Alt+Enter, Alt let go first", {{KEY_ENTER, true}, {KEY_ENTER, false}}, true, true},
        {"Alt+Enter, Enter repeated", {{KEY_ENTER, true}, {KEY_ENTER, true}, {KEY_ENTER, true}}, true, true},
        {"Alt+Enter let go", {{KEY_ENTER, true}, {KEY_ENTER | UP, true}}, true, false},
        {"Alt+Enter, then Enter alone", {{KEY_ENTER, true}, {KEY_ENTER | UP, false}, {KEY_ENTER, false}}, true,
         false},
        {"Enter alone is the B button", {{KEY_ENTER, false}, {KEY_ENTER, false}}, false, false},
        {"Enter held, then Alt pressed", {{KEY_ENTER, false}, {KEY_ENTER, true}}, false, false},
        {"Alt+Enter twice", {{KEY_ENTER, true}, {KEY_ENTER | UP, true}, {KEY_ENTER, true}}, false, true},
        {"other keys with Alt", {{KEY_SPACE, true}, {KEY_F10, true}, {KEY_ENTER_PAD, true}, {KEY_F12, false}}, false,
         false},
    };
    for (const keys_case &c : cases) {
        fullscreen_keys keys;
        for (const key_event &e : c.events)
            keys.on_scancode(e.scancode, e.alt);
        EXPECT_EQ(keys.enter_taken(), c.enter_taken) << c.what;
        EXPECT_EQ(keys.take_toggle(), c.toggled) << c.what;
        EXPECT_FALSE(keys.take_toggle()) << c.what << ": a toggle is taken once";
    }
}

TEST(fullscreen_keys, the_focus_change_of_a_switch_neither_toggles_again_nor_lets_enter_press_b)
{
    // F11 held through a switch: the library lets go of it, the X server
    // presses it again, then it keeps repeating.
    fullscreen_keys keys;
    keys.on_scancode(KEY_F11, false);
    ASSERT_TRUE(keys.take_toggle());
    keys.begin_switch();
    keys.on_scancode(KEY_F11 | UP, false);
    keys.on_scancode(KEY_F11, false);
    keys.end_switch(true, false);
    keys.on_scancode(KEY_F11, false);
    keys.on_scancode(KEY_F11, false);
    EXPECT_FALSE(keys.take_toggle()) << "F11 held through the switch";
    keys.on_scancode(KEY_F11 | UP, false);
    keys.on_scancode(KEY_F11, false);
    EXPECT_TRUE(keys.take_toggle()) << "F11 pressed anew";

    // Alt+Enter held through a switch: Alt is gone for the library, Enter
    // comes again, and stays the shortcut's until let go.
    keys.on_scancode(KEY_ENTER, true);
    ASSERT_TRUE(keys.take_toggle());
    keys.begin_switch();
    keys.on_scancode(KEY_ENTER | UP, false);
    keys.on_scancode(KEY_ENTER, false);
    keys.end_switch(false, true);
    keys.on_scancode(KEY_ENTER, false);
    EXPECT_TRUE(keys.enter_taken());
    EXPECT_FALSE(keys.take_toggle());
    keys.on_scancode(KEY_ENTER | UP, false);
    EXPECT_FALSE(keys.enter_taken());

    // Let go during the switch: the state afterwards is what counts.
    keys.on_scancode(KEY_ENTER, true);
    ASSERT_TRUE(keys.take_toggle());
    keys.begin_switch();
    keys.on_scancode(KEY_ENTER | UP, false);
    keys.end_switch(false, false);
    EXPECT_FALSE(keys.enter_taken());
    keys.on_scancode(KEY_ENTER, false);
    EXPECT_FALSE(keys.enter_taken()) << "Enter alone after the switch is the B button";
    EXPECT_FALSE(keys.take_toggle());
}

// A switch runs: the library's key events are ignored, the keys are looked at
// on the X server now and then, and end_switch takes them as they stand.
TEST(fullscreen_keys, a_press_during_a_switch_seen_on_the_x_server_toggles_after_it)
{
    constexpr physical_keys NONE{false, false, false}, F11{true, false, false}, ENTER{false, true, false},
        ALT_ENTER{false, true, true};
    struct switch_case {
        const char *what;
        std::vector<physical_keys> looks;   // the keys at each look during the switch
        bool f11_at_end, enter_at_end;
        bool toggled, enter_taken;
    };
    const switch_case cases[] = {
        {"F11 held through the switch", {F11, F11, F11}, true, false, false, false},
        {"F11 let go during the switch", {F11, NONE, NONE}, false, false, false, false},
        {"F11 let go and pressed again, still held", {F11, NONE, F11}, true, false, true, false},
        {"F11 let go, pressed again and let go", {NONE, F11, NONE}, false, false, true, false},
        {"F11 pressed again after the last look", {NONE}, true, false, true, false},
        {"F11 pressed twice more", {NONE, F11, NONE, F11, NONE}, false, false, false, false},
        {"Alt+Enter during the switch, Enter still held", {NONE, ALT_ENTER}, false, true, true, true},
        {"Enter alone during the switch", {NONE, ENTER}, false, true, false, false},
    };
    for (const switch_case &c : cases) {
        fullscreen_keys keys;
        keys.on_scancode(KEY_F11, false);
        ASSERT_TRUE(keys.take_toggle()) << c.what;
        keys.begin_switch();
        // What the focus change makes of the held F11 is not the player's.
        keys.on_scancode(KEY_F11 | UP, false);
        keys.on_scancode(KEY_F11, false);
        for (const physical_keys &look : c.looks)
            keys.on_physical_keys(look);
        keys.end_switch(c.f11_at_end, c.enter_at_end);
        EXPECT_EQ(keys.take_toggle(), c.toggled) << c.what;
        EXPECT_EQ(keys.enter_taken(), c.enter_taken) << c.what;
        // Repeats of a key held through the switch press nothing more.
        if (c.f11_at_end) {
            keys.on_scancode(KEY_F11, false);
            EXPECT_FALSE(keys.take_toggle()) << c.what;
        }
    }
    // Outside a switch the library's events count, not the looks.
    fullscreen_keys keys;
    keys.on_physical_keys(F11);
    EXPECT_FALSE(keys.take_toggle());
}

} // namespace
