// The end credits, called directly on the headless back end: the picture and
// its lines, the scroll over the last screen of play, the pace on the virtual
// clock and with L held, the music, and the joke of the false ending.

#include "campaign/ending.h"
#include "campaign_pilot.h"
#include "shell/assets.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct line {
    int y;
    const char *text;
    int colour;
};

// The credits as the game must show them, top to bottom.
const line CREDITS[] = {
    {90, "Gratulation! Sie haben Veltrano ausgespielt!", 4},
    {280, "Programmierung", 14},
    {300, "Konrad Ebelhoff", 1},
    {310, "Ebelhoff Konrad", 1},
    {380, "Grafik", 14},
    {400, "Matthis Ebelhoff", 1},
    {410, "Ebelhoff Matthis", 1},
    {480, "Konzept", 14},
    {500, "Konrad Ebelhoff", 1},
    {510, "Ebelhoff Konrad", 1},
    {520, "Matthis Ebelhoff", 1},
    {530, "Ebelhoff Matthis", 1},
    {580, "Leveldesign", 14},
    {600, "Matthis Ebelhoff", 1},
    {610, "Ebelhoff Matthis", 1},
    {680, "Tester", 14},
    {700, "Konrad Ebelhoff", 1},
    {710, "Ebelhoff Konrad", 1},
    {720, "Matthis Ebelhoff", 1},
    {730, "Ebelhoff Matthis", 1},
    {800, "Vielen Dank an die restlichen Mitwirkenden", 4},
    {900, "Danke fuers Spielen - bis zum naechsten Flug!", 15},
};

const char JOKE[] = "Uuuups! Wir haben den Endgegner vergessen!";

// The last screen of play, as the credits find it: a colour per band of rows.
int old_colour(int y)
{
    return 100 + y / 10;
}

// One run of play_ending with the scroll's frames recorded: by row of the
// picture at the top of the buffer (-100 .. 1000), those the test asks for,
// and the frame after the scroll.
class credits : public ::testing::Test {
protected:
    // L held for this many polls (0: never).
    void play(int stage, int l_held_polls = 0)
    {
        // One library at a time: the old one goes first.
        rig.reset();
        rig = std::make_unique<mission_rig>();
        ASSERT_TRUE(rig->ready());
        polls = 0;
        rig->platform.controller = [this, l_held_polls]() {
            return polls++ < l_held_polls ? static_cast<int>(BTN_L) : 0;
        };
        for (int y = 0; y < 200; y++)
            hline(back_buffer, 0, y, 319, old_colour(y));
        rig->platform.on_frame = [this](BITMAP *scr) {
            int row = frames - 100;
            if (kept.count(row) || frames > 1100)
                kept[row] = std::make_unique<pixels>(pixels(scr, 0, 20, 320, 200));
            frames++;
            return true;
        };
        rig->platform.on_event = [this](const platform_event &e) {
            if (e.text.rfind("rest", 0) == 0 && first_rest_frame < 0)
                first_rest_frame = frames;
        };
        first_event = rig->platform.events().size();
        start_ms = rig->platform.now();
        play_ending(stage);
    }

    // Asks for the frame that shows this row of the picture at the top.
    void keep(std::initializer_list<int> rows)
    {
        for (int row : rows)
            kept[row] = nullptr;
    }

    // What play_ending did, in order.
    std::vector<std::string> events() const
    {
        std::vector<std::string> texts;
        for (size_t i = first_event; i < rig->platform.events().size(); i++)
            texts.push_back(rig->platform.events()[i].text);
        return texts;
    }

    int count(const std::string &text) const
    {
        int n = 0;
        for (const std::string &e : events())
            n += e == text;
        return n;
    }

    // The credits picture as it should be, drawn here from the table.
    static BITMAP *expected_picture()
    {
        BITMAP *picture = create_bitmap(320, 1000);
        clear_bitmap(picture);
        for (const line &l : CREDITS)
            textout_centre_ex(picture, message_font(), l.text, 160, l.y, l.colour, -1);
        return picture;
    }

    std::unique_ptr<mission_rig> rig;
    int polls = 0;
    std::map<int, std::unique_ptr<pixels>> kept;
    int frames = 0;
    int first_rest_frame = -1;
    size_t first_event = 0;   // the first event of play_ending
    long start_ms = 0;        // virtual time when it began
    // Virtual time play_ending took.
    long took() const { return rig->platform.now() - start_ms; }
};

TEST_F(credits, every_line_stands_at_its_row_in_its_colour)
{
    // Five frames at 200 rows apart show the whole picture.
    keep({0, 200, 400, 600, 800});
    play(2);
    BITMAP *expected = expected_picture();
    BITMAP *part = create_bitmap(320, 200);
    for (int row = 0; row <= 800; row += 200) {
        ASSERT_TRUE(kept[row]) << row;
        blit(expected, part, 0, row, 0, 0, 320, 200);
        EXPECT_EQ(differing_pixels(part, *kept[row]), 0) << "picture rows from " << row;
    }
    // The closing line is in its colour, fits the screen and is centred.
    const int closing_top = 900 - 800;
    const int closing_w = text_length(message_font(), CREDITS[std::size(CREDITS) - 1].text);
    EXPECT_LE(closing_w, 320);
    EXPECT_GT(count_colour_in(*kept[800], 15, 0, closing_top, 320, text_height(message_font())), 0);
    destroy_bitmap(part);
    destroy_bitmap(expected);
}

TEST_F(credits, the_old_screen_stays_above_the_rising_text_and_the_end_is_blank)
{
    keep({-100, -99, -1, 801, 1000});
    play(2);
    BITMAP *expected = expected_picture();
    // Row `row` of the picture at the top: buffer rows above the picture's
    // top keep the old screen, rows below its bottom what the step before left.
    for (int row : {-100, -99, -1, 801, 1000}) {
        ASSERT_TRUE(kept[row]) << row;
        int differing = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                int source = row + y;
                int want = source < 0 ? old_colour(y) : source < 1000 ? getpixel(expected, x, source) : 0;
                differing += kept[row]->at(x, y) != want;
            }
        EXPECT_EQ(differing, 0) << "picture row " << row << " at the top";
    }
    // The congratulation enters at the bottom at the first step.
    EXPECT_GT(count_colour_in(*kept[-100], 4, 0, 190, 320, 10), 0);
    // The buffer ends all colour 0.
    EXPECT_EQ(count_colour_in(*kept[1000], 0, 0, 0, 320, 200), 320 * 200);
    destroy_bitmap(expected);
}

TEST_F(credits, the_scroll_is_1101_steps_of_30_ms_to_the_credits_music)
{
    play(2);
    EXPECT_EQ(frames, 1101);
    EXPECT_EQ(polls, 1101);
    EXPECT_EQ(count("rest 30"), 1101);
    EXPECT_EQ(took(), 1101 * 30);
    std::vector<std::string> e = events();
    ASSERT_GE(e.size(), 3u);
    // The engine stops and the credits music starts before the first frame.
    EXPECT_EQ(e[0], "stop_sample " + std::to_string(SND_GAME_LOOP));
    EXPECT_EQ(e[1], "play_midi " + std::to_string(MUS_CREDITS) + " loop");
    EXPECT_EQ(first_rest_frame, 1);
    EXPECT_EQ(e.back(), "stop_midi");
}

TEST_F(credits, any_stage_but_1_ends_blank_with_the_music_stopped)
{
    for (int stage : {2, 0, 3, -1}) {
        kept.clear();
        frames = 0;
        first_rest_frame = -1;
        keep({1000});
        play(stage);
        ASSERT_TRUE(kept[1000]) << stage;
        EXPECT_EQ(count_colour_in(*kept[1000], 0, 0, 0, 320, 200), 320 * 200) << stage;
        EXPECT_EQ(frames, 1101) << stage;
        EXPECT_EQ(events().back(), "stop_midi") << stage;
        EXPECT_EQ(count("play_midi " + std::to_string(MUS_JINGLE) + " loop"), 0) << stage;
        EXPECT_EQ(count("set_volume 150 255"), 0) << stage;
        EXPECT_EQ(count_colour_in(pixels(back_buffer), 0, 0, 0, 320, 200), 320 * 200) << stage;
    }
}

TEST_F(credits, holding_l_skips_the_rests_and_letting_go_restores_them_at_once)
{
    struct row {
        int held_polls;
        int rests;
        int first_rest_frame;   // frames presented before the first rest
    };
    const row rows[] = {
        {1101, 0, -1},          // held from the start to the end: no rest at all
        {300, 801, 301},        // let go after 300 steps: the 301st step rests
        {1, 1100, 2},
    };
    for (const row &r : rows) {
        kept.clear();
        frames = 0;
        first_rest_frame = -1;
        play(2, r.held_polls);
        EXPECT_EQ(frames, 1101) << r.held_polls;
        EXPECT_EQ(count("rest 30"), r.rests) << r.held_polls;
        EXPECT_EQ(took(), r.rests * 30L) << r.held_polls;
        EXPECT_EQ(first_rest_frame, r.first_rest_frame) << r.held_polls;
    }
}

TEST_F(credits, the_false_ending_leaves_the_joke_on_screen_and_the_jingle_playing)
{
    play(1);
    // One more frame after the scroll: the blank buffer with the joke.
    EXPECT_EQ(frames, 1102);
    ASSERT_TRUE(kept[1001]);
    BITMAP *expected = create_bitmap(320, 200);
    clear_bitmap(expected);
    textout_centre_ex(expected, message_font(), JOKE, 160, 90, 4, -1);
    EXPECT_EQ(differing_pixels(expected, *kept[1001]), 0);
    EXPECT_EQ(differing_pixels(expected, pixels(back_buffer)), 0);
    destroy_bitmap(expected);

    std::vector<std::string> e = events();
    ASSERT_GE(e.size(), 5u);
    const std::vector<std::string> last(e.end() - 4, e.end());
    EXPECT_EQ(last, (std::vector<std::string>{"stop_midi", "set_volume 150 255",
                                              "play_midi " + std::to_string(MUS_JINGLE) + " loop", "rest 3000"}));
    EXPECT_EQ(e[0], "stop_sample " + std::to_string(SND_GAME_LOOP));
    EXPECT_EQ(took(), 1101 * 30 + 3000);
    // The engine is not started again: only the jingle plays on.
    EXPECT_EQ(count("play_sample " + std::to_string(SND_GAME_LOOP) + " 255 127 1000 loop"), 0);
}

} // namespace
