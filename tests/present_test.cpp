// The frame copy and the palette cycling of the campaign.

#include "platform/headless.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// Gives work_palette recognisable colours, runs the shell's drawing code on the headless back end,
// then asks which original entry each colour came from. presentation and back_buffer outlive a
// single test, so SetUp has to put both back into a known state.
class cycling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        platform_select(&headless);
        ASSERT_TRUE(headless.open_screen());
        back_buffer = create_bitmap(320, 200);
        // Every entry its own colour, so a copy shows where it came from.
        for (int i = 0; i < PAL_SIZE; i++)
            presentation.work_palette[i] = RGB{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(i / 64),
                                  static_cast<unsigned char>((i * 7) % 64), 0};
        // Red and green together spell the index, i = 64 * g + r: entry 217 gets r 25 and g 3, so
        // no two entries match. The copy must be taken before the first step changes the palette.
        for (int i = 0; i < PAL_SIZE; i++)
            original[i] = presentation.work_palette[i];
        presentation.palette_cycling = 0;
        presentation.cycle_frame_counter = 0;
        init_palette_cycling();
    }

    void TearDown() override
    {
        // The pointer is global, so it is cleared to keep later code from reaching the freed
        // bitmap.
        destroy_bitmap(back_buffer);
        back_buffer = nullptr;
    }

    // Which original entry the palette entry now shows.
    int source_of(int entry) const
    {
        for (int i = 0; i < PAL_SIZE; i++)
            if (original[i].r == presentation.work_palette[entry].r && original[i].g == presentation.work_palette[entry].g &&
                original[i].b == presentation.work_palette[entry].b)
                return i;
        return -1;
    }

    // Counts over the whole log, which starts afresh because each test has its own
    // headless_platform.
    int palette_sets() const
    {
        int sets = 0;
        for (const platform_event &e : headless.events())
            sets += e.text == "set_palette";
        return sets;
    }

    headless_platform headless{input_script{}};
    PALETTE original;
};

TEST_F(cycling, first_step_copies_the_neighbours_of_each_start_value)
{
    cycle_palette();
    const int expected[][2] = {
        {255, 49}, {254, 50}, {253, 51}, {252, 52}, {251, 53}, {250, 64}, {247, 217},
        {246, 218}, {245, 219}, {244, 220}, {243, 221}, {240, 17}, {241, 21},
    };
    for (const auto &pair : expected)
        EXPECT_EQ(source_of(pair[0]), pair[1]) << "entry " << pair[0];
    // Thirteen entries change, but the palette is set once for the whole step.
    EXPECT_EQ(palette_sets(), 1);
}

TEST_F(cycling, ramps_wrap_and_the_ping_pong_channels_turn_one_step_apart)
{
    std::vector<int> channel0, channel5, channel6, channel11, channel12;
    // 24 steps make two full rounds of the 12-step ping-pong channels, so the repeat is checked
    // too. Index n holds what was shown after n + 1 steps.
    for (int step = 0; step < 24; step++) {
        cycle_palette();
        channel0.push_back(source_of(255));
        channel5.push_back(source_of(250));
        channel6.push_back(source_of(247));
        channel11.push_back(source_of(240));
        channel12.push_back(source_of(241));
    }
    // Channel 0 reaches 58 after ten steps and wraps to 48 on the eleventh.
    EXPECT_EQ(channel0[9], 58);
    EXPECT_EQ(channel0[10], 48);
    EXPECT_EQ(channel5[8], 72);
    EXPECT_EQ(channel5[9], 64);
    EXPECT_EQ(channel6[5], 222);
    EXPECT_EQ(channel6[7], 216);
    EXPECT_EQ(channel11, (std::vector<int>{17, 18, 19, 20, 21, 22, 21, 20, 19, 18, 17, 16,
                                           17, 18, 19, 20, 21, 22, 21, 20, 19, 18, 17, 16}));
    EXPECT_EQ(channel12, (std::vector<int>{21, 22, 23, 24, 25, 24, 23, 22, 21, 20, 19, 20,
                                           21, 22, 23, 24, 25, 24, 23, 22, 21, 20, 19, 20}));
}

TEST_F(cycling, only_the_destination_entries_ever_change)
{
    for (int step = 0; step < 200; step++)
        cycle_palette();
    for (int i = 0; i < PAL_SIZE; i++) {
        // These are the thirteen entries of the first-step test; 242, 248 and 249 lie among them
        // and must stay as they were.
        bool destination = i == 240 || i == 241 || (i >= 243 && i <= 247) || i >= 250;
        if (!destination) {
            EXPECT_EQ(source_of(i), i) << "entry " << i << " was written";
        }
    }
}

TEST_F(cycling, present_frame_steps_the_palette_on_every_eleventh_frame_only_while_on)
{
    for (int frame = 0; frame < 30; frame++)
        present_frame();
    // Frames shown while cycling is off must not count, or the first step below would come before
    // the eleventh frame.
    EXPECT_EQ(palette_sets(), 0);
    EXPECT_EQ(presentation.cycle_frame_counter, 0);

    presentation.palette_cycling = 1;
    for (int frame = 1; frame <= 33; frame++) {
        present_frame();
        EXPECT_EQ(palette_sets(), frame / 11) << "after frame " << frame;
    }
}

TEST_F(cycling, present_frame_copies_the_buffer_twenty_rows_down_and_leaves_the_bands)
{
    clear_to_color(screen, 9);
    clear_to_color(back_buffer, 3);
    // The marked corners catch a shifted or cut copy: row 0 lands on screen row 20 and row 199 on
    // 219, while rows 19 and 220 keep their 9.
    putpixel(back_buffer, 0, 0, 5);
    putpixel(back_buffer, 319, 199, 6);
    present_frame();
    EXPECT_EQ(getpixel(screen, 0, 20), 5);
    EXPECT_EQ(getpixel(screen, 319, 219), 6);
    EXPECT_EQ(getpixel(screen, 100, 100), 3);
    EXPECT_EQ(getpixel(screen, 0, 19), 9);
    EXPECT_EQ(getpixel(screen, 319, 220), 9);
    EXPECT_EQ(headless.frames_presented(), 1);
}

TEST_F(cycling, erase_bitmap_fills_with_index_zero_whatever_it_shows)
{
    // With white at index 0, an erase that looked for the nearest black would pick another index
    // and fail the count.
    presentation.work_palette[0] = RGB{63, 63, 63, 0};
    clear_to_color(back_buffer, 200);
    erase_bitmap(back_buffer);
    int zeros = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            zeros += getpixel(back_buffer, x, y) == 0;
    EXPECT_EQ(zeros, 320 * 200);
}

} // namespace
