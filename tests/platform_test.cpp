// The headless back end's virtual clock, timer and script: what every
// scenario test relies on.

#include "platform/headless.h"

#include <gtest/gtest.h>

namespace {

int ticks = 0;
void count_tick()
{
    ticks++;
}
void other_tick() {}

TEST(headless_clock, the_interval_callback_fires_every_period_of_virtual_time)
{
    input_script script;
    script.idle(100000);
    headless_platform headless(script);
    ticks = 0;
    headless.install_int(count_tick, 1000);
    headless.rest(999);
    EXPECT_EQ(ticks, 0);
    headless.rest(1);
    EXPECT_EQ(ticks, 1);
    headless.rest(2500);   // one long rest crosses two more periods
    EXPECT_EQ(ticks, 3);
    // Installing it again keeps its rhythm: the next tick is still at 4000.
    headless.install_int(count_tick, 1000);
    headless.rest(499);
    EXPECT_EQ(ticks, 3);
    headless.rest(1);
    EXPECT_EQ(ticks, 4);
    // Removing another callback leaves it; removing it stops it.
    headless.remove_int(other_tick);
    headless.rest(1000);
    EXPECT_EQ(ticks, 5);
    headless.remove_int(count_tick);
    headless.rest(5000);
    EXPECT_EQ(ticks, 5);
    // Fades take their time on the clock too, and the tick goes on meanwhile.
    headless.install_int(count_tick, 1000);
    long before = headless.now();
    headless.fade_out(1);
    EXPECT_EQ(headless.now() - before, fade_duration_ms(1));
    EXPECT_EQ(ticks, 6);
}

TEST(headless_clock, fades_last_as_long_as_the_retrace_counter_makes_them)
{
    // 128 retraces at 70 Hz for speed 1; faster fades take proportionally less.
    EXPECT_EQ(fade_duration_ms(1), 1828);
    EXPECT_EQ(fade_duration_ms(2), 914);
    EXPECT_EQ(fade_duration_ms(64), 28);
}

TEST(headless_script, steps_follow_each_other_and_the_end_leaves_the_game)
{
    input_script script;
    script.hold(BTN_B, 100).idle(50).hold(PAD_UP | BTN_L, 30, {KEY_RSHIFT});
    EXPECT_EQ(script.length(), 180);
    headless_platform headless(script);

    headless.poll_joystick();
    EXPECT_EQ(joy[0].button[0].b, 1);
    headless.rest(100);
    headless.poll_joystick();
    EXPECT_EQ(joy[0].button[0].b, 0);
    EXPECT_FALSE(headless.key_down(KEY_RSHIFT));
    headless.rest(50);
    headless.poll_joystick();
    EXPECT_EQ(joy[0].stick[0].axis[1].d1, 1);
    EXPECT_EQ(joy[0].button[5].b, 1);
    EXPECT_TRUE(headless.key_down(KEY_RSHIFT));
    EXPECT_FALSE(headless.key_down(KEY_DEL));
    headless.rest(30);
    EXPECT_THROW(headless.poll_joystick(), game_left);
    EXPECT_THROW(headless.rest(5), game_left);
}

TEST(headless_script, a_frame_hook_can_end_the_run)
{
    input_script script;
    script.idle(1000);
    headless_platform headless(script);
    int seen = 0;
    headless.on_frame = [&](BITMAP *) { return ++seen < 3; };
    headless.frame_presented();
    headless.frame_presented();
    EXPECT_THROW(headless.frame_presented(), game_left);
    EXPECT_EQ(headless.frames_presented(), 3);
}

} // namespace
