// The cursor menus and the top-level flow, run headless from the real start-up.

#include "duel/match.h"
#include "duel/state.h"
#include "harness.h"
#include "shell/assets.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item's text and the top left corner it is drawn at, in back-buffer coordinates; the tests
// measure the text in the menu font to get the rest of its box.
struct item_box {
    const char *text;
    int x, y;
};

const item_box MAIN[] = {{"Einzelspieler", 110, 50}, {"Mehrspieler", 110, 95}, {"Ende", 110, 140}};
const item_box ARENAS[] = {{"Level 1", 20, 50}, {"Level 2", 20, 100}, {"Level 3", 20, 150}};
const item_box MODES[] = {{"Sudden Death", 100, 50}, {"Normal", 100, 80}, {"Techno", 100, 110},
                          {"Laden", 100, 140},       {"Benutzer", 100, 170}};

// What one presented menu frame showed.
struct menu_frame {
    long time_ms;
    std::string heading;   // the menu whose heading is drawn
    int highlighted;       // 1-based item drawn in the highlight colour, 0 if none
    pixels shot;           // the back-buffer part of the screen
};

// The heading's box shows exactly this heading.
bool heading_shown(const pixels &bb, const char *heading)
{
    // The heading is redrawn in colour 4 on background 1 at its exact text size and compared at
    // 110, 5, so one stray pixel inside the box makes the heading count as not shown.
    BITMAP *expected = create_bitmap(text_length(menu_font(), heading), text_height(menu_font()));
    clear_to_color(expected, 1);
    textout_ex(expected, menu_font(), heading, 0, 0, 4, -1);
    bool shown = differing_pixels(expected, bb, 110, 5) == 0;
    destroy_bitmap(expected);
    return shown;
}

// Finds the item whose text box holds colour 14 and returns its place counted from 1; 0 means none
// and -1 means more than one.
int highlighted_item(const pixels &bb, const item_box *items, int count)
{
    int found = 0;
    for (int i = 0; i < count; i++) {
        int w = text_length(menu_font(), items[i].text);
        if (has_colour_in(bb, 14, items[i].x, items[i].y, w, text_height(menu_font()))) {
            if (found)
                return -1;   // two highlights on screen is a fault of its own
            found = i + 1;
        }
    }
    return found;
}

// Runs the game and records every menu frame.
class menu_run {
public:
    explicit menu_run(input_script script) : run(std::move(script))
    {
        // The hook keeps a pointer to this object, so a menu_run must stay where it was built,
        // neither copied nor moved, until the run is over.
        run.platform.on_frame = [this](BITMAP *scr) {
            // The back buffer is shown 20 rows down the screen, so a heading at row 5 of bb is at
            // row 25 of scr.
            pixels bb(scr, 0, 20, 320, 200);
            menu_frame f{run.platform.now(), "", 0, bb};
            if (heading_shown(bb, "SPIELMODUS")) {
                f.heading = "SPIELMODUS";
                f.highlighted = highlighted_item(bb, MODES, 5);
            } else if (heading_shown(bb, "AUSWAHL")) {
                f.heading = "AUSWAHL";
                f.highlighted = highlighted_item(bb, MAIN, 3);
            } else if (heading_shown(bb, "LEVELS")) {
                f.heading = "LEVELS";
                f.highlighted = highlighted_item(bb, ARENAS, 3);
            }
            // Tested at each frame, so a test can set the callback after construction, before the
            // run. It is called before the frame joins frames.
            if (on_menu_frame)
                on_menu_frame(f);
            frames.push_back(f);
            return true;
        };
    }
    // The sequence of (heading, highlight) pairs, with repeats folded.
    std::vector<std::string> walk() const
    {
        // Frames without a known heading are skipped before folding, so "AUSWAHL 1", some other
        // screen and "AUSWAHL 1" again leave one entry; a test that must see the second visit
        // looks at the events instead.
        std::vector<std::string> seen;
        for (const menu_frame &f : frames) {
            if (f.heading.empty())
                continue;
            std::string s = f.heading + " " + std::to_string(f.highlighted);
            if (seen.empty() || seen.back() != s)
                seen.push_back(s);
        }
        return seen;
    }

    int count_events(const std::string &text) const
    {
        int n = 0;
        for (const platform_event &e : run.platform.events())
            n += e.text == text;
        return n;
    }

    game_run run;
    std::vector<menu_frame> frames;
    // Optional; called on every recorded frame, those without a known heading included, so a
    // callback has to filter by heading itself.
    std::function<void(const menu_frame &)> on_menu_frame;
};

input_script menu_script()
{
    input_script script = through_title();
    script.idle(100);
    return script;
}

TEST(menus, cursor_wraps_both_ways_in_the_three_and_five_item_menus)
{
    input_script script = menu_script();
    script.tap(PAD_UP).tap(PAD_DOWN).tap(PAD_DOWN);                 // main: 3, 1, 2
    script.tap(BTN_B).idle(100);                                    // "Mehrspieler"
    script.tap(BTN_B).idle(100);                                    // "Level 1"
    script.tap(PAD_UP).tap(PAD_DOWN).tap(PAD_UP).tap(PAD_UP);       // modes: 5, 1, 5, 4
    script.tap(PAD_DOWN).tap(PAD_DOWN).idle(100);                   // 5, 1
    menu_run m(script);
    m.run.run();
    // Both wraps show as neighbours: 1 and 3 in AUSWAHL, 1 and 5 in SPIELMODUS. A tap that moved
    // nothing would be folded away and leave the list too short.
    std::vector<std::string> expected = {
        "AUSWAHL 1", "AUSWAHL 3", "AUSWAHL 1", "AUSWAHL 2", "LEVELS 1",  "SPIELMODUS 1", "SPIELMODUS 5",
        "SPIELMODUS 1", "SPIELMODUS 5", "SPIELMODUS 4", "SPIELMODUS 5", "SPIELMODUS 1",
    };
    EXPECT_EQ(m.walk(), expected);
}

TEST(menus, a_held_pad_moves_the_highlight_once_and_only_after_release)
{
    input_script script = menu_script();
    // The script's length before and after the hold is added gives the platform times at which the
    // hold starts and ends, 1500 ms apart.
    long hold_start = script.length();
    script.hold(PAD_DOWN, 1500);
    long release = script.length();
    script.idle(300);
    menu_run m(script);
    m.run.run();
    int moved = 0;
    for (const menu_frame &f : m.frames) {
        if (f.heading != "AUSWAHL")
            continue;
        if (f.time_ms >= hold_start && f.time_ms < release) {
            EXPECT_EQ(f.highlighted, 1) << "at " << f.time_ms;
        }
        // Counts frames, not moves, so it only shows that the highlight arrived at item 2; the
        // check for item 3 rules out a second step.
        if (f.time_ms >= release && f.highlighted == 2)
            moved++;
        EXPECT_NE(f.highlighted, 3) << "at " << f.time_ms;
    }
    EXPECT_GT(moved, 0);
}

TEST(menus, a_button_still_held_on_entry_does_not_confirm)
{
    // Written out rather than taken from menu_script(), because B must still be down as the main
    // menu opens.
    input_script script;
    script.idle(5200).tap(BTN_B, 100).idle(5200);
    // B leaves the title and stays held into the main menu, then into LEVELS.
    script.hold(BTN_B, 3000).idle(200).tap(PAD_DOWN).hold(BTN_B, 1500).idle(300);
    menu_run m(script);
    m.run.run();
    // If the first hold confirmed, "Einzelspieler" would open before the cursor could reach item
    // 2; if the second confirmed again on entry to LEVELS, "SPIELMODUS 1" would follow.
    std::vector<std::string> expected = {"AUSWAHL 1", "AUSWAHL 2", "LEVELS 1"};
    EXPECT_EQ(m.walk(), expected);
    EXPECT_EQ(m.count_events("play_midi 47 loop"), 2);   // the title and one main menu entry
}

TEST(menus, x_leads_back_to_the_main_menu_from_levels_and_from_the_mode_menu)
{
    input_script script = menu_script();
    script.tap(BTN_X).tap(PAD_DOWN).tap(BTN_X);             // nothing happens in AUSWAHL
    script.tap(BTN_B).idle(100).tap(PAD_DOWN).tap(BTN_X).idle(100);   // LEVELS 2, back
    script.tap(PAD_DOWN).tap(BTN_B).idle(100).tap(BTN_B).idle(100).tap(PAD_DOWN).tap(BTN_X).idle(100);
    menu_run m(script);
    m.run.run();
    // The last two entries show X going from SPIELMODUS straight to AUSWAHL, with no stop in
    // LEVELS; each return puts the highlight back on item 1.
    std::vector<std::string> expected = {
        "AUSWAHL 1", "AUSWAHL 2", "LEVELS 1", "LEVELS 2", "AUSWAHL 1",
        "AUSWAHL 2", "LEVELS 1", "SPIELMODUS 1", "SPIELMODUS 2", "AUSWAHL 1",
    };
    EXPECT_EQ(m.walk(), expected);
    // Each return to AUSWAHL is a main menu entry: tick removed, drone stopped, music from the start.
    EXPECT_EQ(m.count_events("play_midi 47 loop"), 4);
    // Three entries: the first, the return from LEVELS and the one from SPIELMODUS. The title
    // plays the same music without these two events, hence 4 above and 3 here.
    EXPECT_EQ(m.count_events("stop_sample 1"), 3);
    EXPECT_EQ(m.count_events("remove_int"), 3);
}

TEST(menus, arena_preview_follows_the_highlight_on_the_next_frame)
{
    input_script script = menu_script();
    script.tap(PAD_DOWN).tap(BTN_B).idle(100).tap(PAD_DOWN).tap(PAD_DOWN).tap(PAD_DOWN).idle(100);
    menu_run m(script);
    int compared = 0;
    m.on_menu_frame = [&](const menu_frame &f) {
        // The highlight picks the bitmap below, so 0 or -1 would index before BMP_ARENA_1.
        if (f.heading != "LEVELS" || f.highlighted < 1)
            return;
        BITMAP *expected = create_bitmap(160, 100);
        // Highlight 2 takes BMP_ARENA_1 + 1, shrunk to half its width and height. Each LEVELS
        // frame with a highlight is compared, so a preview that lags one frame behind fails.
        stretch_blit(static_cast<BITMAP *>(game_data[BMP_ARENA_1 + f.highlighted - 1].dat), expected, 0, 0, 320,
                     200, 0, 0, 160, 100);
        EXPECT_EQ(differing_pixels(expected, f.shot, 150, 50), 0) << "Level " << f.highlighted;
        destroy_bitmap(expected);
        compared++;
    };
    m.run.run();
    std::vector<std::string> expected = {"AUSWAHL 1", "AUSWAHL 2", "LEVELS 1", "LEVELS 2", "LEVELS 3", "LEVELS 1"};
    EXPECT_EQ(m.walk(), expected);
    EXPECT_GE(compared, 4);
}

TEST(menus, confirming_levels_sets_the_arena_clears_wins_and_the_blank_bitmaps)
{
    input_script script = menu_script();
    // Up from Level 1 wraps to Level 3, which is why arena must be 3 below.
    script.tap(PAD_DOWN).tap(BTN_B).idle(100).tap(PAD_UP).tap(BTN_B).idle(200);
    menu_run m(script);
    bool checked = false;
    m.on_menu_frame = [&](const menu_frame &f) {
        // The junk is written again on every LEVELS frame, up to the last one before the
        // confirmation, so the zeros found in the mode menu must have been set after it.
        if (f.heading == "LEVELS") {
            // Leave junk behind that the confirmation must clear.
            duel.wins[0] = 3;
            duel.wins[1] = 4;
            clear_to_color(blank_15x15, 9);
            clear_to_color(blank_3x3, 9);
            clear_to_color(blank_32x30, 9);
        } else if (f.heading == "SPIELMODUS" && !checked) {
            checked = true;
            EXPECT_EQ(arena, 3);
            EXPECT_EQ(duel.wins[0], 0);
            EXPECT_EQ(duel.wins[1], 0);
            EXPECT_EQ(count_colour_in(blank_15x15, 0, 0, 0, 15, 15), 15 * 15);
            EXPECT_EQ(count_colour_in(blank_3x3, 0, 0, 0, 3, 3), 3 * 3);
            EXPECT_EQ(count_colour_in(blank_32x30, 0, 0, 0, 32, 30), 32 * 30);
            // The mode menu starts on a fresh background with nothing of LEVELS left.
            EXPECT_FALSE(has_colour_in(f.shot, 7, 150, 50, 160, 100));
        }
    };
    m.run.run();
    EXPECT_TRUE(checked);
}

TEST(menus, menu_colours_and_places)
{
    // No press follows the title, so the highlight stays on item 1 and one picture fits every
    // AUSWAHL frame.
    input_script script = menu_script();
    menu_run m(script);
    int checked = 0;
    m.on_menu_frame = [&](const menu_frame &f) {
        if (f.heading != "AUSWAHL")
            return;
        // Exactly what the menu draws: background, heading, items, highlight over item 1.
        BITMAP *expected = create_bitmap(320, 200);
        clear_to_color(expected, 1);
        textout_ex(expected, menu_font(), "AUSWAHL", 110, 5, 4, -1);
        for (const item_box &item : MAIN)
            textout_ex(expected, menu_font(), item.text, item.x, item.y, 7, -1);
        textout_ex(expected, menu_font(), "Einzelspieler", 110, 50, 14, -1);
        EXPECT_EQ(differing_pixels(expected, f.shot), 0);
        destroy_bitmap(expected);
        checked++;
    };
    m.run.run();
    // Without this, a run that never reached the menu would pass, having compared nothing.
    EXPECT_GT(checked, 0);
}

TEST(menus, ende_shuts_down_in_order_with_status_zero)
{
    input_script script = menu_script();
    script.tap(PAD_UP).tap(BTN_B).idle(100);
    menu_run m(script);
    EXPECT_EQ(m.run.run(), 0);
    const auto &events = m.run.platform.events();
    // Stops the test before the index below, which with fewer than two events would wrap round to
    // a huge number.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].text, "stop_library");
    EXPECT_EQ(events.back().text, "run_launcher /usr/gp2x/gp2xmenu");
    // Left at once on "Ende", not when the script ran out.
    EXPECT_LT(events.back().time_ms, script.length() - 50);
    EXPECT_EQ(log_file, nullptr);
    EXPECT_EQ(blank_32x30, nullptr);
    EXPECT_EQ(blank_15x15, nullptr);
}

TEST(menus, einzelspieler_comes_back_to_a_fresh_main_menu_entry)
{
    input_script script = menu_script();
    // Into the campaign's slot menu and straight back out with X.
    script.tap(BTN_B).idle(200).tap(BTN_X).idle(200);
    menu_run m(script);
    m.run.run();
    // The slot menu shows none of the known headings, so walk() folds both visits to AUSWAHL into
    // one; the events below are what prove the second entry.
    std::vector<std::string> expected = {"AUSWAHL 1"};
    EXPECT_EQ(m.walk(), expected);
    // The title's music, then each main menu entry in its order: tick removed,
    // drone stopped, menu music from the start.
    const std::vector<std::string> entries = {"play_midi 47 loop", "remove_int", "stop_sample 1", "play_midi 47 loop",
                                              "remove_int", "stop_sample 1", "play_midi 47 loop"};
    // The prefix "play_" takes in every kind of play event, so an extra sound fails here just as a
    // changed order does.
    EXPECT_EQ(m.run.events_starting({"play_", "stop_sample", "stop_midi", "remove_int"}), entries);
}

} // namespace
