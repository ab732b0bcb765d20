// The window replay's viewer on its own: what its keys make of the replay
// (paused, stepping, the speed, leaving), the window's title, and which
// typed keys are the viewer's.

#include "platform/viewer.h"
#include "replay/replay_viewer.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Plays a line of events into a fresh state: ' ' pause, '.' step, '+'
// faster, '-' slower, 'E' Escape, 'F' a frame shown, 'r' a rest of 5 ms.
replay_viewer_state after(const std::string &events)
{
    replay_viewer_state state;
    for (char event : events) {
        switch (event) {
        case ' ': state.press(viewer_key::pause); break;
        case '.': state.press(viewer_key::step); break;
        case '+': state.press(viewer_key::faster); break;
        case '-': state.press(viewer_key::slower); break;
        case 'E': state.press(viewer_key::leave); break;
        case 'F': state.frame_shown(); break;
        case 'r': state.rested(5); break;
        default: ADD_FAILURE() << "no event '" << event << "'";
        }
    }
    return state;
}

struct viewer_case {
    const char *events;
    bool holding, paused, leaving;
    const char *speed;
};

const viewer_case VIEWER_CASES[] = {
    {"", false, false, false, "1"},
    {"FFrr", false, false, false, "1"},
    {" ", true, true, false, "1"},              // Space pauses ...
    {"  ", false, false, false, "1"},           // ... and resumes
    {" .", false, true, false, "1"},            // a step lets the game on ...
    {" .F", true, true, false, "1"},            // ... for one frame
    {" ..F", false, true, false, "1"},          // two steps, two frames
    {" ..FF", true, true, false, "1"},
    {" .F.F", true, true, false, "1"},
    {" .rrr", false, true, false, "1"},         // 15 ms of rests: less than a frame's time
    {" .rrrr", true, true, false, "1"},         // 20 ms: a frame's time where no frame is shown
    {" .rrF", true, true, false, "1"},          // the frame ends the step, whatever rested before
    {" .rrF.rrr", false, true, false, "1"},     // and the next step's rests count from there
    {" . ", false, false, false, "1"},          // resuming drops the step due
    {" . F ", true, true, false, "1"},          // and pausing again holds at once
    {".", true, true, false, "1"},              // '.' while playing pauses
    {"F.F", true, true, false, "1"},
    {"+", false, false, false, "2"},
    {"++", false, false, false, "4"},
    {"+++", false, false, false, "8"},
    {"++++++", false, false, false, "8"},       // no faster than 8 times
    {"-", false, false, false, "1/2"},
    {"--", false, false, false, "1/4"},
    {"-----", false, false, false, "1/4"},      // no slower than a quarter
    {"+++++-", false, false, false, "4"},       // from the top one step down
    {"-----+", false, false, false, "1/2"},
    {" ++", true, true, false, "4"},            // the speed changes while paused, and it stays paused
    {"E", false, false, true, "1"},
    {" E", false, true, true, "1"},             // Escape ends the wait too
    {" .E", false, true, true, "1"},
};

TEST(replay_viewer_state, the_keys_pause_step_change_the_speed_and_leave)
{
    for (const viewer_case &c : VIEWER_CASES) {
        const replay_viewer_state state = after(c.events);
        EXPECT_EQ(state.holding(), c.holding) << '"' << c.events << '"';
        EXPECT_EQ(state.paused(), c.paused) << '"' << c.events << '"';
        EXPECT_EQ(state.leaving(), c.leaving) << '"' << c.events << '"';
        EXPECT_STREQ(state.speed().name, c.speed) << '"' << c.events << '"';
    }
}

TEST(replay_viewer_state, the_speeds_go_from_a_quarter_to_eight_times_the_normal_pace)
{
    const char *const names[] = {"1/4", "1/2", "1", "2", "4", "8"};
    const double paces[] = {0.25, 0.5, 1, 2, 4, 8};
    ASSERT_EQ(REPLAY_SPEED_COUNT, 6);
    for (int i = 0; i < REPLAY_SPEED_COUNT; i++) {
        EXPECT_STREQ(REPLAY_SPEEDS[i].name, names[i]);
        EXPECT_DOUBLE_EQ(static_cast<double>(REPLAY_SPEEDS[i].num) / REPLAY_SPEEDS[i].den, paces[i]) << names[i];
    }
    EXPECT_STREQ(REPLAY_SPEEDS[REPLAY_NORMAL_SPEED].name, "1");
}

struct title_case {
    size_t seconds, total;
    long frames;
    const char *events;
    const char *title;
};

const title_case TITLE_CASES[] = {
    {0, 13, 0, "", "Veltrano \u2013 replay 0:00 / 0:13"},
    {42, 65, 2519, "", "Veltrano \u2013 replay 0:42 / 1:05"},
    {42, 65, 2519, " ", "Veltrano \u2013 replay 0:42 / 1:05 (paused at frame 2519)"},
    {42, 65, 2519, "+", "Veltrano \u2013 replay 0:42 / 1:05 (2\u00d7)"},
    {42, 65, 2519, "+++", "Veltrano \u2013 replay 0:42 / 1:05 (8\u00d7)"},
    {42, 65, 80, "-- ", "Veltrano \u2013 replay 0:42 / 1:05 (1/4\u00d7, paused at frame 80)"},
    {3600, 5999, 216000, "-", "Veltrano \u2013 replay 60:00 / 99:59 (1/2\u00d7)"},
};

TEST(replay_viewer_state, the_title_shows_the_time_played_the_speed_and_the_pause)
{
    for (const title_case &c : TITLE_CASES)
        EXPECT_EQ(replay_title(c.seconds, c.total, c.frames, after(c.events)), c.title) << '"' << c.events << '"';
}

struct typed_case {
    int character, scancode;
    viewer_key key;
};

const typed_case TYPED_CASES[] = {
    {' ', KEY_SPACE, viewer_key::pause},
    {'.', KEY_STOP, viewer_key::step},
    {'+', KEY_EQUALS, viewer_key::faster},      // Shift and the plus key of a US keyboard
    {'=', KEY_EQUALS, viewer_key::faster},      // the same key without Shift
    {'+', KEY_PLUS_PAD, viewer_key::faster},
    {'-', KEY_MINUS, viewer_key::slower},
    {'-', KEY_MINUS_PAD, viewer_key::slower},
    {27, KEY_ESC, viewer_key::leave},
    {0, KEY_ESC, viewer_key::leave},
    {0, KEY_SPACE, viewer_key::pause},          // the library found no character: the key's place counts
    {0, KEY_STOP, viewer_key::step},
    {0, KEY_PLUS_PAD, viewer_key::faster},
    {0, KEY_MINUS, viewer_key::slower},
    {0, KEY_D, viewer_key::none},
    {'d', KEY_D, viewer_key::none},             // the game's keys are not the viewer's
    {'\r', KEY_ENTER, viewer_key::none},
    {0, KEY_F11, viewer_key::none},
    {',', KEY_COMMA, viewer_key::none},
    {'_', KEY_MINUS, viewer_key::none},         // Shift and the minus key
};

TEST(replay_viewer_keys, the_viewer_takes_space_full_stop_plus_minus_and_escape)
{
    for (const typed_case &c : TYPED_CASES)
        EXPECT_EQ(viewer_key_typed(c.character, c.scancode), c.key) << c.character << " " << c.scancode;
}

} // namespace
