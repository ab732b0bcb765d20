// "NEUES SPIEL" and the weapons shop, driven headless with scripted input on
// the real game files; the tests read the slot files, the screen and the log.

#include "harness.h"
#include "profile/profile.h"
#include "profile/shop.h"
#include "shell/assets.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

struct item_box {
    const char *text;
    int x, y;
};

const item_box DIFFICULTIES[] = {{"Leicht", 110, 50}, {"Mittel", 110, 80}, {"Schwer", 110, 110}};
const item_box SHOP[] = {{"Schusskraft", 110, 80}, {"Verteidigung", 110, 110}, {"Ende", 110, 170}};

bytes file_bytes(const scratch_folder &folder, const std::string &name)
{
    std::string s = folder.read(name);
    return bytes(s.begin(), s.end());
}

// The text drawn alone, as the game would draw it: its own bitmap of the
// background colour with the text on it.
BITMAP *text_picture(FONT *f, const char *text, int colour, int background)
{
    BITMAP *picture = create_bitmap(text_length(f, text), text_height(f));
    clear_to_color(picture, background);
    textout_ex(picture, f, text, 0, 0, colour, -1);
    return picture;
}

// The back buffer shows exactly this text, in this colour on this background, at (x, y).
bool shows_text(const pixels &bb, FONT *f, const char *text, int x, int y, int colour, int background)
{
    BITMAP *expected = text_picture(f, text, colour, background);
    bool shown = differing_pixels(expected, bb, x, y) == 0;
    destroy_bitmap(expected);
    return shown;
}

bool shows_centred(const pixels &bb, const char *text, int y, int colour, int background)
{
    return shows_text(bb, menu_font(), text, 160 - text_length(menu_font(), text) / 2, y, colour, background);
}

// The shop's heading, as far as the score line leaves it: the score's 12
// blanks (8x8 each, from (0, 5)) are drawn after the heading and wipe what of
// it lies in rows 5 to 12 left of x 96.
bool shows_shop_heading(const pixels &bb)
{
    const char *heading = "MULTIPLAY-WAFFEN KAUFEN";
    BITMAP *expected = text_picture(menu_font(), heading, MENU_HEADING, 0);
    const int left = 160 - expected->w / 2, top = 10;
    int differing = 0;
    for (int j = 0; j < expected->h; j++)
        for (int i = 0; i < expected->w; i++) {
            bool wiped = left + i < 12 * 8 && top + j <= 5 + 7;
            int colour = wiped ? 0 : getpixel(expected, i, j);
            differing += bb.at(left + i, top + j) != colour;
        }
    destroy_bitmap(expected);
    return differing == 0;
}

// 1-based item drawn in the highlight colour; 0 for none, -1 for more than one.
int highlighted_item(const pixels &bb, const item_box *items)
{
    int found = 0;
    for (int i = 0; i < 3; i++) {
        if (has_colour_in(bb, MENU_HIGHLIGHT, items[i].x, items[i].y, text_length(menu_font(), items[i].text),
                          text_height(menu_font()))) {
            if (found)
                return -1;
            found = i + 1;
        }
    }
    return found;
}

enum which_screen { OTHER, NEW_GAME_SCREEN, SHOP_SCREEN };

// What one presented frame showed.
struct frame {
    long time_ms;
    which_screen screen;
    int highlighted;
};

// The library, the game files and a back buffer, as start-up leaves them,
// with the headless back end playing the script and every frame recorded.
class screen_run {
public:
    explicit screen_run(input_script script) : platform(std::move(script))
    {
        platform_select(&platform);
        started = platform.start_library() && platform.open_screen();
        game_data = load_datafile((game_folder() + "/veltrano.dat").c_str());
        back_buffer = create_bitmap(320, 200);
        // Start-up leaves text with a transparent background.
        text_mode(-1);
        platform.object_index = game_object_index;
        platform.on_frame = [this](BITMAP *scr) {
            last_shot = std::make_unique<pixels>(scr, 0, 20, 320, 200);
            frame f{platform.now(), OTHER, 0};
            if (shows_centred(*last_shot, "NEUES SPIEL", 5, MENU_HEADING, MENU_BACKGROUND)) {
                f.screen = NEW_GAME_SCREEN;
                f.highlighted = highlighted_item(*last_shot, DIFFICULTIES);
            } else if (shows_shop_heading(*last_shot)) {
                f.screen = SHOP_SCREEN;
                f.highlighted = highlighted_item(*last_shot, SHOP);
            }
            frames.push_back(f);
            if (on_shop_frame && f.screen == SHOP_SCREEN)
                on_shop_frame(*last_shot);
            return true;
        };
    }

    ~screen_run()
    {
        release_game_objects();
        platform.stop_library();
    }

    bool ready() const { return started && game_data && back_buffer; }

    // Runs one screen; true when it returned by itself, false when the script ran out first.
    bool run(const std::function<void()> &screen)
    {
        try {
            screen();
            return true;
        } catch (const game_left &) {
            return false;
        }
    }

    // The screens and highlights the frames went through, repeats folded: "shop 1", "new 3".
    std::vector<std::string> walk() const
    {
        std::vector<std::string> seen;
        for (const frame &f : frames) {
            std::string s = f.screen == NEW_GAME_SCREEN ? "new" : f.screen == SHOP_SCREEN ? "shop" : "other";
            s += " " + std::to_string(f.highlighted);
            if (seen.empty() || seen.back() != s)
                seen.push_back(s);
        }
        return seen;
    }

    int sounds_and_music() const
    {
        int n = 0;
        for (const platform_event &e : platform.events())
            n += e.text.rfind("play_", 0) == 0 || e.text.rfind("stop_", 0) == 0;
        return n;
    }

    scratch_folder folder;
    headless_platform platform;
    std::vector<frame> frames;
    std::unique_ptr<pixels> last_shot;   // the last frame presented
    std::function<void(const pixels &)> on_shop_frame;

private:
    bool started = false;
};

// --- "NEUES SPIEL"

TEST(new_game, the_difficulty_under_the_cursor_makes_the_profile_and_it_is_saved_at_once)
{
    struct row {
        std::vector<unsigned> moves;
        int16_t difficulty;
        std::vector<std::string> walk;
    };
    const row rows[] = {
        {{}, 1, {"new 1"}},
        {{PAD_DOWN}, 2, {"new 1", "new 2"}},
        {{PAD_DOWN, PAD_DOWN}, 3, {"new 1", "new 2", "new 3"}},
        // Up on "Leicht" wraps to "Schwer", down on "Schwer" back to "Leicht".
        {{PAD_UP}, 3, {"new 1", "new 3"}},
        {{PAD_UP, PAD_DOWN, PAD_DOWN}, 2, {"new 1", "new 3", "new 1", "new 2"}},
    };
    for (const row &r : rows) {
        input_script script;
        script.idle(50);
        for (unsigned move : r.moves)
            script.tap(move);
        script.tap(BTN_B).idle(50);
        screen_run s(script);
        ASSERT_TRUE(s.ready());
        profile = {4321, 7, 99, 99, 9, 1, 1};
        current_slot = 3;

        ASSERT_TRUE(s.run(new_game)) << r.difficulty;
        EXPECT_EQ(s.walk(), r.walk) << r.difficulty;
        // No shop after a new game, and the slot holds the next mission: 1.
        const bytes expected = {0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 50, 0, static_cast<unsigned char>(r.difficulty), 0,
                                0, 0, 0, 0};
        EXPECT_EQ(file_bytes(s.folder, "slot3.dat"), expected) << r.difficulty;
        EXPECT_EQ(profile.mission, 0);
        EXPECT_EQ(profile.difficulty, r.difficulty);
        EXPECT_EQ(profile.score, 0);
        EXPECT_EQ(profile.shield_unlocked, 0);
        EXPECT_EQ(profile.laser_unlocked, 0);
    }
}

TEST(new_game, schwer_on_slot_3_leaves_the_18_bytes_of_a_fresh_profile)
{
    screen_run s(presses({PAD_DOWN, PAD_DOWN, BTN_B}));
    ASSERT_TRUE(s.ready());
    current_slot = 3;
    ASSERT_TRUE(s.run(new_game));
    const bytes expected = {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0A,
                            0x00, 0x32, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(file_bytes(s.folder, "slot3.dat"), expected);
    EXPECT_FALSE(s.folder.exists("slot3.dat.tmp"));
    // The screen: background 1, the heading centred, "Schwer" highlighted, the others plain.
    const pixels &bb = *s.last_shot;
    EXPECT_EQ(bb.at(0, 0), MENU_BACKGROUND);
    EXPECT_EQ(bb.at(319, 199), MENU_BACKGROUND);
    EXPECT_TRUE(shows_text(bb, menu_font(), "Leicht", 110, 50, MENU_ITEM, MENU_BACKGROUND));
    EXPECT_TRUE(shows_text(bb, menu_font(), "Mittel", 110, 80, MENU_ITEM, MENU_BACKGROUND));
    EXPECT_TRUE(shows_text(bb, menu_font(), "Schwer", 110, 110, MENU_HIGHLIGHT, MENU_BACKGROUND));
    // No sound, no music.
    EXPECT_EQ(s.sounds_and_music(), 0);
}

TEST(new_game, b_still_held_on_entry_must_be_let_go_and_pressed_again)
{
    input_script script;
    script.hold(BTN_B, 300).idle(50).tap(PAD_DOWN).tap(BTN_B).idle(50);
    screen_run s(script);
    ASSERT_TRUE(s.ready());
    current_slot = 1;
    ASSERT_TRUE(s.run(new_game));
    EXPECT_EQ(profile.difficulty, 2);
    // Nothing is drawn while the held button waits to be let go.
    ASSERT_FALSE(s.frames.empty());
    EXPECT_GE(s.frames.front().time_ms, 300);
}

TEST(new_game, the_screen_never_ends_without_b)
{
    input_script script;
    script.idle(50).tap(BTN_X).tap(BTN_A).tap(BTN_Y).tap(BTN_L).tap(BTN_R).tap(PAD_LEFT).tap(PAD_RIGHT).idle(50);
    screen_run s(script);
    ASSERT_TRUE(s.ready());
    current_slot = 2;
    EXPECT_FALSE(s.run(new_game));
    EXPECT_FALSE(s.folder.exists("slot2.dat"));
    EXPECT_EQ(s.walk(), std::vector<std::string>{"new 1"});
}

TEST(load_or_new, a_slot_with_a_file_loads_it_and_shows_nothing)
{
    screen_run s(presses({}));
    ASSERT_TRUE(s.ready());
    profile = {6000, 2, 12, 60, 2, 1, 0};
    current_slot = 4;
    save_profile();
    profile = {0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(s.run(load_or_new_profile));
    EXPECT_TRUE(s.frames.empty());
    EXPECT_EQ(profile.score, 6000);
    EXPECT_EQ(profile.mission, 3);
    EXPECT_EQ(profile.difficulty, 2);
}

TEST(load_or_new, an_empty_slot_starts_a_new_game)
{
    screen_run s(presses({PAD_DOWN, BTN_B}));
    ASSERT_TRUE(s.ready());
    current_slot = 5;
    ASSERT_TRUE(s.run(load_or_new_profile));
    EXPECT_EQ(s.walk(), (std::vector<std::string>{"new 1", "new 2"}));
    EXPECT_EQ(profile.difficulty, 2);
    EXPECT_EQ(file_bytes(s.folder, "slot5.dat").size(), 18u);
}

// --- The weapons shop

// The shop after a won mission: mission 2 in memory, as the campaign calls it.
class shop : public ::testing::Test {
protected:
    // False when the game files could not be set up.
    bool start(input_script script, int32_t score)
    {
        // One run at a time: the old one takes the library down with it.
        s.reset();
        s = std::make_unique<screen_run>(std::move(script));
        profile = {score, 2, 12, 60, 2, 1, 0};
        current_slot = 2;
        // The mission's last picture is still in the buffer.
        if (back_buffer)
            clear_to_color(back_buffer, LEFTOVER);
        return s->ready();
    }

    // A colour the shop never draws with.
    static constexpr int LEFTOVER = 9;

    // The bytes the slot file should hold for this profile.
    static bytes saved(int32_t score, int16_t firepower, int16_t defence)
    {
        return {static_cast<unsigned char>(score), static_cast<unsigned char>(score >> 8),
                static_cast<unsigned char>(score >> 16), static_cast<unsigned char>(score >> 24),
                3, 0, 0, 0,
                static_cast<unsigned char>(firepower), static_cast<unsigned char>(firepower >> 8),
                static_cast<unsigned char>(defence), static_cast<unsigned char>(defence >> 8),
                2, 0, 1, 0, 0, 0};
    }

    std::unique_ptr<screen_run> s;
};

TEST_F(shop, purchases_need_3000_points_each)
{
    struct row {
        const char *name;
        int32_t score;
        std::vector<unsigned> presses;   // before the way down to "Ende"
        int32_t score_after;
        int16_t firepower_after, defence_after;
    };
    const row rows[] = {
        // Three purchases spend 9000; the fourth press finds 0 points and changes nothing.
        {"9000, four on Schusskraft", 9000, {BTN_B, BTN_B, BTN_B, BTN_B}, 0, 18, 60},
        {"3000, one on Verteidigung", 3000, {PAD_DOWN, BTN_B}, 0, 12, 70},
        {"2999, one on Verteidigung", 2999, {PAD_DOWN, BTN_B}, 2999, 12, 60},
        {"2999, one on Schusskraft", 2999, {BTN_B}, 2999, 12, 60},
        {"7000, one of each", 7000, {BTN_B, PAD_DOWN, BTN_B, BTN_B}, 1000, 14, 70},
    };
    for (const row &r : rows) {
        // Then up to "Ende": one push from "Schusskraft" (wrapping), two from "Verteidigung".
        bool on_defence = false;
        for (unsigned c : r.presses)
            if (c == PAD_DOWN)
                on_defence = true;
        input_script full;
        full.idle(50);
        for (unsigned c : r.presses)
            full.tap(c);
        full.tap(PAD_UP);
        if (on_defence)
            full.tap(PAD_UP);
        full.tap(BTN_B).idle(50);
        ASSERT_TRUE(start(full, r.score));
        ASSERT_TRUE(s->run(shop_and_save)) << r.name;
        EXPECT_EQ(profile.score, r.score_after) << r.name;
        EXPECT_EQ(profile.firepower, r.firepower_after) << r.name;
        EXPECT_EQ(profile.defence, r.defence_after) << r.name;
        EXPECT_EQ(profile.mission, 2) << r.name;
        EXPECT_EQ(file_bytes(s->folder, "slot2.dat"), saved(r.score_after, r.firepower_after, r.defence_after))
            << r.name;
        EXPECT_EQ(s->sounds_and_music(), 0) << r.name;
    }
}

TEST_F(shop, a_refused_purchase_leaves_the_cursor_where_it_was)
{
    ASSERT_TRUE(start(presses({PAD_DOWN, BTN_B}), 2999));
    EXPECT_FALSE(s->run(shop_and_save));
    EXPECT_EQ(s->walk(), (std::vector<std::string>{"shop 1", "shop 2"}));
    EXPECT_EQ(profile.defence, 60);
    EXPECT_EQ(profile.score, 2999);
    // Left without "Ende": nothing was saved.
    EXPECT_FALSE(s->folder.exists("slot2.dat"));
}

TEST_F(shop, the_cursor_wraps_over_the_three_items)
{
    ASSERT_TRUE(start(presses({PAD_UP, PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_UP, PAD_UP}), 0));
    EXPECT_FALSE(s->run(shop_and_save));
    const std::vector<std::string> expected = {"shop 1", "shop 3", "shop 1", "shop 2", "shop 3",
                                               "shop 1", "shop 3", "shop 2"};
    EXPECT_EQ(s->walk(), expected);
}

TEST_F(shop, holding_b_buys_once)
{
    input_script script;
    script.idle(50).hold(BTN_B, 1500).idle(50).tap(PAD_UP).tap(BTN_B).idle(50);
    ASSERT_TRUE(start(script, 9000));
    ASSERT_TRUE(s->run(shop_and_save));
    EXPECT_EQ(profile.score, 6000);
    EXPECT_EQ(profile.firepower, 14);
}

TEST_F(shop, ende_at_once_saves_the_profile_unchanged_apart_from_the_next_mission)
{
    ASSERT_TRUE(start(presses({PAD_UP, BTN_B}), 4500));
    ASSERT_TRUE(s->run(shop_and_save));
    EXPECT_EQ(file_bytes(s->folder, "slot2.dat"), saved(4500, 12, 60));
    EXPECT_EQ(profile.score, 4500);
    EXPECT_EQ(profile.mission, 2);
}

TEST_F(shop, the_screen_shows_score_values_and_prices_on_colour_0)
{
    ASSERT_TRUE(start(presses({BTN_B, PAD_UP, BTN_B}), 10000));
    ASSERT_TRUE(s->run(shop_and_save));
    ASSERT_TRUE(s->last_shot);
    const pixels &bb = *s->last_shot;
    // 7000 left: the blanks wiped the fifth digit of 10000.
    EXPECT_TRUE(shows_text(bb, font, "7000        ", 0, 5, MENU_HIGHLIGHT, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "14", 70, 80, MENU_HEADING, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "60", 70, 110, MENU_HEADING, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "3000", 240, 80, MENU_HEADING, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "3000", 240, 110, MENU_HEADING, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "Schusskraft", 110, 80, MENU_ITEM, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "Verteidigung", 110, 110, MENU_ITEM, 0));
    EXPECT_TRUE(shows_text(bb, menu_font(), "Ende", 110, 170, MENU_HIGHLIGHT, 0));
    EXPECT_EQ(bb.at(319, 199), 0);
    // The shop cleared what the mission left.
    EXPECT_EQ(count_colour_in(bb, LEFTOVER, 0, 0, 320, 200), 0);
}

TEST_F(shop, a_new_value_replaces_the_old_one_on_screen)
{
    // 12 becomes 14 and then 16: with a see-through background the digits would pile up.
    ASSERT_TRUE(start(presses({BTN_B, BTN_B, PAD_UP, BTN_B}), 6000));
    ASSERT_TRUE(s->run(shop_and_save));
    EXPECT_TRUE(shows_text(*s->last_shot, menu_font(), "16", 70, 80, MENU_HEADING, 0));
    EXPECT_TRUE(shows_text(*s->last_shot, font, "0           ", 0, 5, MENU_HIGHLIGHT, 0));
}

TEST_F(shop, text_is_see_through_again_after_the_save)
{
    for (int32_t mission : {0, 2}) {
        ASSERT_TRUE(start(presses({PAD_UP, BTN_B}), 3000));
        profile.mission = mission;
        ASSERT_TRUE(s->run(shop_and_save));
        // A text drawn now leaves the pixels around its letters alone.
        clear_to_color(back_buffer, 9);
        textout(back_buffer, font, "I", 0, 0, 15);
        EXPECT_EQ(count_colour_in(back_buffer, 0, 0, 0, 8, 8), 0) << "mission " << mission;
        EXPECT_GT(count_colour_in(back_buffer, 9, 0, 0, 8, 8), 0) << "mission " << mission;
        // Mission 0 skips the shop.
        EXPECT_EQ(s->frames.empty(), mission == 0) << "mission " << mission;
        EXPECT_TRUE(s->folder.exists("slot2.dat"));
    }
}

} // namespace
