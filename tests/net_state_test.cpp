// The parts a rollback stands on, headless: the fight's state taken, put back
// and digested part by part; the game's clock that runs the energy tick; a
// rollback whose re-run goes otherwise, silently, and the sounds set right
// after it.

#include "duel/fight.h"
#include "duel/match.h"
#include "duel/weapons.h"
#include "net/fight_state.h"
#include "net_fight.h"
#include "profile/profile.h"
#include "replay/replay.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/present.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// --- The fight's state

TEST(fight_state, every_part_is_taken_put_back_and_named_by_the_digest)
{
    duel_stage stage(input_script().idle(1000));
    ASSERT_TRUE(stage.ready());
    fresh_duel(3);
    stage.run([] { start_duel_fight(2); });

    struct change {
        const char *what;
        const char *part;   // what the digest names
        std::function<void()> apply;
    };
    const change changes[] = {
        {"x", "ships", [] { duel_ships[0].x++; }},
        {"y", "ships", [] { duel_ships[1].y--; }},
        {"facing", "ships", [] { duel_ships[0].facing = FACING_LEFT; }},
        {"moving", "ships", [] { duel_ships[1].moving = 1; }},
        {"engine sound on", "ships", [] { duel_ships[0].engine_sound_on = 1; }},
        {"health", "ships", [] { duel_ships[1].health -= 10; }},
        {"shot direction", "ships", [] { duel_ships[0].shot_direction = FACING_DOWN; }},
        {"shot x", "ships", [] { duel_ships[1].shot_x += 3; }},
        {"shot y", "ships", [] { duel_ships[0].shot_y -= 3; }},
        {"destroyed", "ships", [] { duel_ships[1].destroyed = 1; }},
        {"shield active", "weapons", [] { shield_active[1].store(1); }},
        {"shield energy", "weapons", [] { shield_energy[0].store(5); }},
        {"laser energy", "weapons", [] { laser_energy[1].store(16); }},
        {"laser direction", "weapons", [] { laser_direction[0] = FACING_RIGHT; }},
        {"firepower", "match", [] { duel_player[0].firepower = 30; }},
        {"defence", "match", [] { duel_player[1].defence = 70; }},
        {"shield unlocked", "match", [] { duel_player[0].shield_unlocked = 0; }},
        {"laser unlocked", "match", [] { duel_player[1].laser_unlocked = 0; }},
        {"slot", "match", [] { duel_player[0].slot = 4; }},
        {"wins", "match", [] { wins[1] = 3; }},
        {"palette cycling", "match", [] { palette_cycling = 1; }},
        {"cycling counter", "match", [] { cycle_frame_counter = 7; }},
        {"cycling channel", "match", [] { cycle_channels[12] = 21; }},
        {"cycling direction", "match", [] { cycle_direction = -1; }},
        {"work palette", "match", [] { work_palette[241].g ^= 1; }},
        {"back buffer", "back buffer", [] { putpixel(back_buffer, 319, 199, getpixel(back_buffer, 319, 199) ^ 1); }},
        {"screen, picture", "screen", [] { putpixel(screen, 160, 120, getpixel(screen, 160, 120) ^ 1); }},
        {"screen, band below", "screen", [] { putpixel(screen, 0, 239, getpixel(screen, 0, 239) ^ 1); }},
    };
    for (const change &c : changes) {
        fight_state *taken = new fight_state;
        ASSERT_TRUE(save_fight_state(*taken));
        const fight_digest before = digest_fight();
        c.apply();
        EXPECT_EQ(digest_fight().differing(before), c.part) << c.what;
        restore_fight_state(*taken);
        EXPECT_EQ(digest_fight().differing(before), "") << c.what << " was not put back";
        delete taken;
    }
}

// --- The game's clock

// The headless back end with the input of each poll given by the test, as
// the rollback back end gives it, but with its own timer: a local game.
class local_platform : public headless_platform {
public:
    using headless_platform::headless_platform;
    std::function<uint16_t()> next_input;
    uint16_t input = 0;
    void poll_joystick() override
    {
        headless_platform::poll_joystick();
        input = next_input();
        input_word(input).show(joy[0]);
    }
    bool key_down(int scancode) override { return input_word(input).key_held(scancode); }
};

TEST(game_clock, paced_by_rests_alone_it_ticks_where_the_local_game_does_through_a_whole_techno_match)
{
    // The local game: the headless back end's timer runs the tick on its virtual clock.
    std::vector<uint16_t> inputs;
    std::vector<fight_digest> local;
    {
        fresh_duel(3);
        local_platform platform(input_script().idle(24 * 60 * 60 * 1000));
        platform.keep_event_log = false;
        platform_select(&platform);
        ASSERT_TRUE(platform.start_library() && platform.open_screen());
        game_data = load_datafile((game_folder() + "/veltrano.dat").c_str());
        back_buffer = create_bitmap(320, 200);
        blank_15x15 = create_bitmap(15, 15);
        blank_3x3 = create_bitmap(3, 3);
        blank_32x30 = create_bitmap(32, 30);
        for (BITMAP *b : {back_buffer, blank_15x15, blank_3x3, blank_32x30})
            clear_bitmap(b);
        noisy_pilots pilots(7, true);
        platform.next_input = [&] {
            local.push_back(digest_fight());
            inputs.push_back(pilots.next());
            return inputs.back();
        };
        try {
            run_duel_match(2);
        } catch (const game_left &) {
            ADD_FAILURE() << "the local match did not end by itself";
        }
        release_game_objects();
        platform.stop_library();
    }
    ASSERT_GT(local.size(), 1000u);

    // The same inputs under the rollback back end, its clock moved by rests and fades only.
    fresh_duel(3);
    net_match m(0);
    size_t next = 0;
    sync_test run(m.net, [&] { return next < inputs.size() ? inputs[next++] : uint16_t{0}; });
    ASSERT_TRUE(m.run(2));
    ASSERT_EQ(run.frames().size(), local.size());
    for (size_t i = 0; i < local.size(); i++)
        ASSERT_EQ(run.frames()[i].game.differing(local[i]), "") << "poll " << i;
}

TEST(game_clock, at_the_desktops_pace_the_tick_comes_every_60_frames)
{
    fresh_duel(3);
    net_match m;
    std::vector<int> laser;
    m.net.before_poll = [&] {
        laser.push_back(laser_energy[0].load());
        if (laser.size() == 1100)
            throw game_left{};
    };
    m.net.input = 0;
    EXPECT_FALSE(m.run(1));
    ASSERT_EQ(laser.size(), 1100u);
    for (size_t k = 0; k < laser.size(); k++)
        ASSERT_EQ(laser[k], std::min<int>(FULL_ENERGY, static_cast<int>((k + 1) / 60))) << "poll " << k;
}

// --- A rollback whose re-run goes otherwise

TEST(rollback, a_re_run_is_silent_and_unseen_and_the_sounds_follow_it_afterwards)
{
    fresh_duel(2);
    net_match m;
    struct point {
        fight_state game;
        rollback_backend_state backend;
    };
    point *kept = new point;
    uint64_t poll = 0;
    bool rolled_back = false;
    size_t heard_at_rollback = 0, heard_at_end = 0;
    int frames_at_rollback = 0, frames_at_end = 0;
    int64_t clock_first = 0, clock_again = 0;
    int32_t x_at_20 = 0, x_first = 0, x_again = 0;
    int32_t engine_again = -1;
    m.net.before_poll = [&] {
        if (!rolled_back) {
            if (poll == 20) {
                ASSERT_TRUE(save_fight_state(kept->game));
                kept->backend = m.net.state();
                x_at_20 = duel_ships[0].x;
            }
            if (poll == 30) {
                // Back to poll 20, and from there the first player holds still and fires.
                clock_first = m.net.clock().now;
                x_first = duel_ships[0].x;
                heard_at_rollback = m.log().size();
                frames_at_rollback = m.stage.platform.frames_presented();
                restore_fight_state(kept->game);
                m.net.restore(kept->backend);
                m.net.begin_silence();
                rolled_back = true;
                poll = 20;
            }
        }
        if (rolled_back && poll == 30) {
            clock_again = m.net.clock().now;
            x_again = duel_ships[0].x;
            engine_again = duel_ships[0].engine_sound_on;
            heard_at_end = m.log().size();
            frames_at_end = m.stage.platform.frames_presented();
            m.net.end_silence();
            throw game_left{};
        }
        m.net.input = rolled_back ? BTN_L : PAD_RIGHT;
        poll++;
    };
    EXPECT_FALSE(m.run(1));
    delete kept;
    ASSERT_TRUE(rolled_back);
    // The re-run neither rested, showed a frame nor played its shot.
    EXPECT_EQ(heard_at_end, heard_at_rollback);
    EXPECT_EQ(frames_at_end, frames_at_rollback);
    // It ran on the game's clock all the same, to the same time, and went its own way.
    EXPECT_EQ(clock_again, clock_first);
    EXPECT_GT(x_first, x_at_20);
    EXPECT_EQ(x_again, x_at_20);
    EXPECT_EQ(engine_again, 0);
    // The engine the first run started is stopped once the silence ends; nothing else is heard.
    ASSERT_EQ(m.log().size(), heard_at_end + 1);
    const std::string stopped = m.log().back();
    EXPECT_EQ(stopped.substr(stopped.find(' ') + 1), "stop_sample " + std::to_string(SND_GAME_LOOP));
}

} // namespace
