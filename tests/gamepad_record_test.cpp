// The gamepad behind joystick 0 and the joystick driver's own record of it.
// A stand-in driver, installed under the library's headless system, behaves
// like Allegro's Linux one where it matters: it allocates the names of its
// sticks and buttons, polls into joy[0] and frees those names when the library
// shuts it down. It checks that joy[0] holds its own record at each poll and
// at shutdown; a record not its own there (the handheld's view, with names
// that are string literals) is what made the real driver abort.

#include "platform/desktop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int PAD_BUTTONS = 8;

struct stand_in_driver {
    // What the pad shows at the next poll.
    bool push_left = false;
    bool push_down = false;
    int held_button = -1;              // Linux number of the button held, -1 none
    // What the driver saw.
    int polls = 0;
    int polls_on_a_foreign_record = 0;
    int shutdowns = 0;
    bool shut_down_on_a_foreign_record = false;
    bool shutdown_ends_process = false;   // the shutdown ends the process: 0 on its own record, else 3
    // The names it allocated.
    char *stick_name = nullptr;
    char *axis_names[2] = {};
    char *button_names[PAD_BUTTONS] = {};

    bool record_is_own() const
    {
        const JOYSTICK_INFO &j = joy[0];
        if (j.num_sticks != 1 || j.num_buttons != PAD_BUTTONS || j.stick[0].num_axis != 2)
            return false;
        if (j.stick[0].name != stick_name)
            return false;
        for (int a = 0; a < 2; a++)
            if (j.stick[0].axis[a].name != axis_names[a])
                return false;
        for (int b = 0; b < PAD_BUTTONS; b++)
            if (j.button[b].name != button_names[b])
                return false;
        return true;
    }
};

stand_in_driver driver;

int driver_init()
{
    num_joysticks = 1;
    JOYSTICK_INFO &j = joy[0];
    j.flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    j.num_sticks = 1;
    j.stick[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    j.stick[0].num_axis = 2;
    j.stick[0].name = driver.stick_name = strdup("Stick 1");
    j.stick[0].axis[0].name = driver.axis_names[0] = strdup("X");
    j.stick[0].axis[1].name = driver.axis_names[1] = strdup("Y");
    j.num_buttons = PAD_BUTTONS;
    for (int b = 0; b < PAD_BUTTONS; b++)
        j.button[b].name = driver.button_names[b] = strdup(("B" + std::to_string(b + 1)).c_str());
    return 0;
}

int driver_poll()
{
    driver.polls++;
    if (!driver.record_is_own()) {
        driver.polls_on_a_foreign_record++;
        return 0;
    }
    JOYSTICK_STICK_INFO &stick = joy[0].stick[0];
    stick.axis[0].d1 = driver.push_left;
    stick.axis[0].d2 = 0;
    stick.axis[1].d1 = 0;
    stick.axis[1].d2 = driver.push_down;
    for (int b = 0; b < PAD_BUTTONS; b++)
        joy[0].button[b].b = b == driver.held_button;
    return 0;
}

// Frees its names only when they are the ones it made; the real driver frees
// whatever it finds.
void driver_exit()
{
    driver.shutdowns++;
    if (driver.shutdown_ends_process)
        _exit(driver.record_is_own() ? 0 : 3);
    if (!driver.record_is_own()) {
        driver.shut_down_on_a_foreign_record = true;
        return;
    }
    std::free(driver.stick_name);
    for (char *name : driver.axis_names)
        std::free(name);
    for (char *name : driver.button_names)
        std::free(name);
    num_joysticks = 0;
}

JOYSTICK_DRIVER stand_in = {AL_ID('S', 'T', 'I', 'N'), "", "", "stand-in pad", driver_init, driver_exit,
                            driver_poll, nullptr, nullptr, nullptr, nullptr};
_DRIVER_INFO stand_in_list[] = {{AL_ID('S', 'T', 'I', 'N'), &stand_in, TRUE}, {0, nullptr, 0}};
_DRIVER_INFO *joystick_drivers() { return stand_in_list; }

class gamepad : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = stand_in_driver{};
        system_none.joystick_drivers = joystick_drivers;
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        ASSERT_TRUE(pad.install());
    }

    void TearDown() override { allegro_exit(); }

    // One poll as the desktop back end makes it: the pad's state, then the
    // handheld's view written into joy[0] for the game to read.
    handheld_pad_state poll_like_the_back_end()
    {
        handheld_pad_state state = pad.poll();
        state.write_to(joy[0]);
        return state;
    }

    gamepad_record pad;
};

TEST_F(gamepad, every_poll_gives_the_driver_its_own_record_and_reads_the_pad)
{
    int polls_before = driver.polls;   // install_joystick polls once itself
    driver.held_button = 1;    // the pad's right face button: B
    driver.push_left = true;
    handheld_pad_state state = poll_like_the_back_end();
    EXPECT_EQ(state.buttons[0], 1);
    EXPECT_TRUE(state.left);
    EXPECT_EQ(joy[0].num_buttons, 7);
    driver.held_button = 0;    // the bottom one: X
    driver.push_left = false;
    driver.push_down = true;
    state = poll_like_the_back_end();
    EXPECT_EQ(state.buttons[0], 0);
    EXPECT_EQ(state.buttons[1], 1);
    EXPECT_FALSE(state.left);
    EXPECT_TRUE(state.down);
    EXPECT_EQ(driver.polls - polls_before, 2);
    EXPECT_EQ(driver.polls_on_a_foreign_record, 0);
}

TEST_F(gamepad, library_shutdown_finds_the_drivers_own_record)
{
    poll_like_the_back_end();
    poll_like_the_back_end();
    ASSERT_EQ(joy[0].num_buttons, 7);   // the handheld's view until the shutdown
    allegro_exit();
    EXPECT_EQ(driver.shutdowns, 1);
    EXPECT_FALSE(driver.shut_down_on_a_foreign_record);
}

TEST_F(gamepad, shutdown_before_any_poll_finds_it_too)
{
    allegro_exit();
    EXPECT_EQ(driver.shutdowns, 1);
    EXPECT_FALSE(driver.shut_down_on_a_foreign_record);
}

// A game that leaves without shutting the library down itself (an exception
// ending it, a plain exit): the library shuts down at process exit.
TEST_F(gamepad, shutdown_at_process_exit_finds_it_too)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            poll_like_the_back_end();
            driver.shutdown_ends_process = true;
            std::exit(5);   // the status when the driver was never shut down
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
