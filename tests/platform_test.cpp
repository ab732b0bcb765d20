// The headless back end's virtual clock, timer and script: what every
// scenario test relies on.

#include "platform/headless.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>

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

// The message a stalled run fails with.
std::string stall_message(const std::function<void()> &spin)
{
    try {
        spin();
    } catch (const headless_stalled &e) {
        return e.what();
    }
    return "(no stall)";
}

TEST(headless_watchdog, a_loop_that_never_moves_the_clock_fails_naming_the_time_and_the_last_events)
{
    struct row {
        const char *loop;
        std::function<void(headless_platform &)> one_turn;
        const char *last_events;   // the end of the report
    };
    const char *before_the_loop = "0 ms  rest 1234\n    1234 ms  set_volume 255 200";
    const row rows[] = {
        {"frames", [](headless_platform &h) { h.frame_presented(); }, before_the_loop},
        {"polls", [](headless_platform &h) { h.poll_joystick(); }, before_the_loop},
        {"keys", [](headless_platform &h) { h.key_down(KEY_L); }, before_the_loop},
        {"sounds", [](headless_platform &h) { h.stop_midi(); }, "1234 ms  stop_midi\n    1234 ms  stop_midi"},
        {"a menu",
         [](headless_platform &h) {
             h.frame_presented();
             h.poll_joystick();
         },
         before_the_loop},
    };
    for (const row &r : rows) {
        input_script script;
        script.idle(100000);
        headless_platform headless(script);
        headless.rest(1234);
        headless.set_volume(255, 200);
        int turns = 0;
        std::string message = stall_message([&] {
            for (;;) {
                r.one_turn(headless);
                turns++;
            }
        });
        EXPECT_LE(turns, MAX_CALLS_WITHOUT_TIME) << r.loop;
        EXPECT_NE(message.find("at virtual time 1234 ms"), std::string::npos) << r.loop << ": " << message;
        EXPECT_NE(message.find("without the virtual clock moving"), std::string::npos) << r.loop << ": " << message;
        EXPECT_NE(message.find(r.last_events), std::string::npos) << r.loop << ": " << message;
    }
}

TEST(headless_watchdog, the_credits_with_l_held_and_loops_that_rest_run_on)
{
    input_script script;
    script.hold(BTN_L, 100000);
    headless_platform headless(script);
    // The credits' 1101 steps at full speed, twice, with only the fade between them.
    for (int credits = 0; credits < 2; credits++) {
        headless.play_midi(nullptr, true);
        for (int step = -100; step <= 1000; step++) {
            headless.frame_presented();
            headless.poll_joystick();
        }
        headless.fade_out(64);
    }
    // A menu that rests 5 ms a frame runs as long as the script lasts.
    EXPECT_THROW(
        for (;;) {
            headless.frame_presented();
            headless.poll_joystick();
            headless.rest(5);
        },
        game_left);
}

TEST(headless_watchdog, virtual_time_past_the_tests_limit_fails)
{
    input_script script;
    script.idle(100000);
    headless_platform headless(script);
    headless.time_limit_ms = 3000;
    headless.rest(1000);
    headless.fade_out(1);   // to 2828 ms
    headless.rest(172);     // exactly the limit is still allowed
    std::string message = stall_message([&] { headless.rest(1); });
    EXPECT_NE(message.find("at virtual time 3000 ms: virtual time ran past the test's limit of 3000 ms"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("2828 ms  rest 172"), std::string::npos) << message;
}

TEST(headless_watchdog, a_loop_that_calls_nothing_ends_the_process_with_the_report)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            input_script script;
            script.idle(100000);
            headless_platform headless(script);
            // Half a second of spinning is enough to show the watch, and
            // takes little time on a machine that is busy with other tests; a
            // watch that never ends the process is ended by the kernel at 5 s
            // of processor time (SIGXCPU).
            headless.cpu_ms_without_calls = 500;
            rlimit cpu_limit = {};
            cpu_limit.rlim_cur = 5;
            cpu_limit.rlim_max = 6;
            setrlimit(RLIMIT_CPU, &cpu_limit);
            headless.rest(250);
            volatile bool spinning = true;
            while (spinning) {
            }
        },
        ::testing::ExitedWithCode(1), "at virtual time 250 ms: no call to the back end in 0.5 s of processor time");
}

} // namespace
