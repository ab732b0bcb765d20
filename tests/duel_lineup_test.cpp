// The duel line-up headless: the presets, the "Laden" slot pickers and the
// "Benutzer" stat editors, compared frame by frame with what they should show.

#include "duel/lineup.h"
#include "duel_stage.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(duel_lineup, presets_set_both_players_alike)
{
    struct row {
        int mode;
        duel_player_record expected;
    };
    const duel_player_record untouched = {3, 7, 77, 9, 9};
    const row rows[] = {
        {1, {3, 20, 20, 0, 0}}, {2, {3, 10, 50, 0, 0}}, {3, {3, 10, 50, 1, 1}},
        {0, untouched},         {4, untouched},         {-1, untouched},
    };
    for (const row &r : rows) {
        duel_player[0] = duel_player[1] = untouched;
        apply_duel_preset(r.mode);
        for (const duel_player_record &p : duel_player) {
            EXPECT_EQ(p.slot, r.expected.slot) << r.mode;
            EXPECT_EQ(p.firepower, r.expected.firepower) << r.mode;
            EXPECT_EQ(p.defence, r.expected.defence) << r.mode;
            EXPECT_EQ(p.shield_unlocked, r.expected.shield_unlocked) << r.mode;
            EXPECT_EQ(p.laser_unlocked, r.expected.laser_unlocked) << r.mode;
        }
    }
}

// What a cursor screen should show: background 1, heading, items with one highlighted.
struct screen_text {
    const char *text;
    int x, y, colour;
};
bool frame_shows(const pixels &shot, const std::vector<screen_text> &texts)
{
    BITMAP *expected = create_bitmap(320, 200);
    clear_to_color(expected, MENU_BACKGROUND);
    for (const screen_text &t : texts)
        textout_ex(expected, menu_font(), t.text, t.x, t.y, t.colour, -1);
    bool same = differing_pixels(expected, shot) == 0;
    destroy_bitmap(expected);
    return same;
}

// "SPIELER n" with the cursor on slot `highlighted` (1..5): "SPIELER n k".
std::string slot_picker_shown(const pixels &shot)
{
    for (int player = 1; player <= 2; player++)
        for (int highlighted = 1; highlighted <= 5; highlighted++) {
            std::vector<screen_text> texts = {{player == 1 ? "SPIELER 1" : "SPIELER 2", 110, 5, MENU_HEADING}};
            for (int slot = 1; slot <= 5; slot++) {
                static const char *const NAMES[] = {"Slot 1", "Slot 2", "Slot 3", "Slot 4", "Slot 5"};
                texts.push_back({NAMES[slot - 1], 110, 20 + 30 * slot,
                                 slot == highlighted ? MENU_HIGHLIGHT : MENU_ITEM});
            }
            if (frame_shows(shot, texts))
                return "SPIELER " + std::to_string(player) + " " + std::to_string(highlighted);
        }
    return "other";
}

// Names what each frame that differs from the one before shows, as it comes
// (looking at every frame after the run takes longer than the back end's
// watch allows on a busy machine), with repeats folded.
void walk(duel_stage &s, std::vector<std::string> &seen, std::string (*shown)(const pixels &))
{
    s.keep_shots = false;
    auto previous = std::make_shared<std::vector<unsigned char>>();
    s.on_frame = [&seen, shown, previous](BITMAP *scr) {
        pixels now(scr, 0, 20, 320, 200);
        if (now.data == *previous)
            return;
        std::string name = shown(now);
        if (seen.empty() || seen.back() != name)
            seen.push_back(name);
        *previous = std::move(now.data);
    };
}

void save_slot(int16_t slot, int16_t firepower, int16_t defence, int16_t shield, int16_t laser)
{
    profile = {1000, 2, firepower, defence, 1, shield, laser};
    current_slot = slot;
    save_profile();
}

TEST(duel_lineup, laden_with_a_file_only_in_slot_2_lets_the_second_player_only_go_back)
{
    // First player: slot 1 (no file, again), slot 2. Second: slot 1 (no file), slot 2 (taken), X.
    duel_stage s(presses({BTN_B, PAD_DOWN, BTN_B, BTN_B, PAD_DOWN, BTN_B, PAD_DOWN, BTN_X}));
    ASSERT_TRUE(s.ready());
    save_slot(2, 24, 90, 1, 0);
    duel_player[0] = duel_player[1] = {0, 0, 0, 0, 0};
    std::vector<std::string> seen;
    walk(s, seen, slot_picker_shown);
    bool picked = true;
    ASSERT_TRUE(s.run([&] { picked = pick_duel_slots(); }));
    EXPECT_FALSE(picked);
    const std::vector<std::string> expected = {"SPIELER 1 1", "SPIELER 1 2", "SPIELER 2 1", "SPIELER 2 2",
                                               "SPIELER 2 1", "SPIELER 2 2"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(duel_player[0].slot, 2);
    EXPECT_EQ(duel_player[0].firepower, 24);
    EXPECT_EQ(duel_player[0].defence, 90);
    EXPECT_EQ(duel_player[0].shield_unlocked, 1);
    // The rejected equal pick was read into the second record; the next line-up sets it again.
    EXPECT_EQ(duel_player[1].slot, 2);
    EXPECT_TRUE(s.sounds().empty());
}

TEST(duel_lineup, laden_rejects_the_slot_the_first_player_has)
{
    duel_stage s(presses({PAD_DOWN, PAD_DOWN, PAD_DOWN, BTN_B, PAD_DOWN, PAD_DOWN, PAD_DOWN, BTN_B, BTN_B}));
    ASSERT_TRUE(s.ready());
    save_slot(1, 12, 60, 0, 0);
    // Values beyond the editor's ranges come through as they are.
    save_slot(4, 46, 340, 1, 1);
    std::vector<std::string> seen;
    walk(s, seen, slot_picker_shown);
    bool picked = false;
    ASSERT_TRUE(s.run([&] { picked = pick_duel_slots(); }));
    EXPECT_TRUE(picked);
    const std::vector<std::string> expected = {"SPIELER 1 1", "SPIELER 1 2", "SPIELER 1 3", "SPIELER 1 4",
                                               "SPIELER 2 1", "SPIELER 2 2", "SPIELER 2 3", "SPIELER 2 4",
                                               "SPIELER 2 1"};
    EXPECT_EQ(seen, expected);
    const duel_player_record first = duel_player[0], second = duel_player[1];
    EXPECT_EQ(first.slot, 4);
    EXPECT_EQ(first.firepower, 46);
    EXPECT_EQ(first.defence, 340);
    EXPECT_EQ(first.shield_unlocked, 1);
    EXPECT_EQ(first.laser_unlocked, 1);
    EXPECT_EQ(second.slot, 1);
    EXPECT_EQ(second.firepower, 12);
    EXPECT_EQ(second.defence, 60);
    EXPECT_EQ(second.shield_unlocked, 0);
}

TEST(duel_lineup, laden_x_goes_back_at_once_also_with_b)
{
    struct row {
        const char *what;
        input_script script;
    } rows[] = {
        {"pressed together", presses({BTN_X | BTN_B})},
        // The picker waits for the pad to centre after a push: X and B come
        // while it waits, and the pad lets go before them.
        {"pressed together while the pad centres",
         input_script().idle(50).hold(PAD_DOWN, 100).hold(PAD_DOWN | BTN_X | BTN_B, 60).hold(BTN_X | BTN_B, 60).idle(50)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        duel_stage s(r.script);
        ASSERT_TRUE(s.ready());
        save_slot(1, 12, 60, 0, 0);
        save_slot(2, 14, 70, 0, 0);
        bool picked = true;
        ASSERT_TRUE(s.run([&] { picked = pick_duel_slots(); }));
        EXPECT_FALSE(picked);
    }
}

// The stat editor of player n with these values and row `highlighted`.
std::vector<screen_text> editor(int player, const int values[4], int highlighted)
{
    static const char *const LABELS[] = {"Staerke:", "Health:", "Schild:", "Laser:"};
    static char numbers[4][8];
    std::vector<screen_text> texts = {{player == 1 ? "Benutzer 1" : "Benutzer 2", 110, 5, MENU_HEADING}};
    for (int row = 0; row < 4; row++) {
        std::snprintf(numbers[row], sizeof numbers[row], "%d", values[row]);
        texts.push_back({LABELS[row], 110, 50 + 30 * row, row + 1 == highlighted ? MENU_HIGHLIGHT : MENU_ITEM});
        texts.push_back({numbers[row], 180, 50 + 30 * row, MENU_ITEM});
    }
    return texts;
}

input_script repeat_taps(input_script script, unsigned control, int n)
{
    for (int i = 0; i < n; i++)
        script.tap(control);
    return script;
}

TEST(duel_lineup, benutzer_values_wrap_per_row_and_the_second_editor_starts_from_normal)
{
    input_script script;
    script.idle(50);
    script = repeat_taps(script, PAD_LEFT, 10);           // Staerke 10 .. 1, then 32
    script.tap(PAD_DOWN);
    script = repeat_taps(script, PAD_LEFT, 50);           // Health 50 .. 1, then 160
    script.tap(PAD_RIGHT);                                // and on to 1
    script.tap(PAD_DOWN).tap(PAD_LEFT);                   // Schild 0 to 1
    script.tap(BTN_B);
    script.tap(PAD_UP);                                   // second editor: row 1 up to row 4
    script.tap(BTN_X).idle(50);
    // Frames that show exactly a state of the editors, the blanks having
    // painted over the longer value of the frame before.
    const int first_done[4] = {32, 1, 1, 0}, normal[4] = {10, 50, 0, 0}, at_160[4] = {32, 160, 0, 0},
              at_32[4] = {32, 50, 0, 0}, at_1[4] = {32, 1, 0, 0};
    struct wanted {
        const char *name;
        int player;
        const int *values;
        int row;
        bool seen = false;
    };
    wanted frames[] = {
        {"first editor at the start", 1, normal, 1},  {"Staerke wrapped to 32", 1, at_32, 1},
        {"Health wrapped to 160", 1, at_160, 2},      {"first editor done", 1, first_done, 3},
        {"second editor from Normal", 2, normal, 1}, {"second editor on Laser", 2, normal, 4},
        // Health went from 160 to 1: "1" alone, no "60" left of the old value.
        {"Health from 160 to 1", 1, at_1, 2},
    };
    duel_stage s(script);
    ASSERT_TRUE(s.ready());
    // Each frame that differs from the one before is compared as it comes:
    // comparing them all after the run takes longer than the back end's
    // watch allows on a busy machine.
    std::vector<unsigned char> previous;
    s.keep_shots = false;
    s.on_frame = [&](BITMAP *scr) {
        pixels now(scr, 0, 20, 320, 200);
        if (now.data == previous)
            return;
        for (wanted &w : frames)
            if (!w.seen && frame_shows(now, editor(w.player, w.values, w.row)))
                w.seen = true;
        previous = std::move(now.data);
    };
    duel_player[0] = duel_player[1] = {0, 3, 3, 3, 3};
    bool edited = true;
    ASSERT_TRUE(s.run([&] { edited = edit_duel_stats(); }));
    EXPECT_FALSE(edited);
    EXPECT_EQ(duel_player[0].firepower, 32);
    EXPECT_EQ(duel_player[0].defence, 1);
    EXPECT_EQ(duel_player[0].shield_unlocked, 1);
    EXPECT_EQ(duel_player[0].laser_unlocked, 0);
    EXPECT_EQ(duel_player[1].firepower, 10);
    EXPECT_EQ(duel_player[1].defence, 50);
    // Left with X: the text background is transparent again.
    EXPECT_EQ(text_mode(-1), -1);
    for (const wanted &w : frames)
        EXPECT_TRUE(w.seen) << w.name;
}

TEST(duel_lineup, benutzer_confirmed_twice_starts_the_duel_with_the_edited_values)
{
    duel_stage s(presses({PAD_RIGHT, PAD_UP, PAD_LEFT, BTN_B, PAD_DOWN, PAD_RIGHT, BTN_B}));
    ASSERT_TRUE(s.ready());
    bool edited = false;
    ASSERT_TRUE(s.run([&] { edited = edit_duel_stats(); }));
    EXPECT_TRUE(edited);
    EXPECT_EQ(duel_player[0].firepower, 11);
    EXPECT_EQ(duel_player[0].laser_unlocked, 1);
    EXPECT_EQ(duel_player[1].firepower, 10);
    EXPECT_EQ(duel_player[1].defence, 51);
    EXPECT_EQ(duel_player[1].laser_unlocked, 0);
    EXPECT_EQ(text_mode(-1), -1);
}

} // namespace
