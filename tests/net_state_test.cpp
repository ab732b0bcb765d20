// The parts a rollback stands on, headless: the fight's state taken, put back
// and digested part by part; the game's clock that runs the energy tick; a
// rollback whose re-run goes otherwise, silently, and the sounds set right
// after it.

#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "net/fight_state.h"
#include "net/sync_test.h"
#include "net_fight.h"
#include "profile/profile.h"
#include "replay/replay.h"
#include "replay/run_digest.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/present.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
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
        {"x", "ships", [] { duel.ships[0].x++; }},
        {"y", "ships", [] { duel.ships[1].y--; }},
        {"facing", "ships", [] { duel.ships[0].facing = FACING_LEFT; }},
        {"moving", "ships", [] { duel.ships[1].moving = 1; }},
        {"engine sound on", "ships", [] { duel.ships[0].engine_sound_on = 1; }},
        {"health", "ships", [] { duel.ships[1].health -= 10; }},
        {"shot direction", "ships", [] { duel.ships[0].shot_direction = FACING_DOWN; }},
        {"shot x", "ships", [] { duel.ships[1].shot_x += 3; }},
        {"shot y", "ships", [] { duel.ships[0].shot_y -= 3; }},
        {"destroyed", "ships", [] { duel.ships[1].destroyed = 1; }},
        {"shield active", "weapons", [] { duel.shield_active[1].set(1); }},
        {"shield energy", "weapons", [] { duel.shield_energy[0].set(5); }},
        {"laser energy", "weapons", [] { duel.laser_energy[1].set(16); }},
        {"laser direction", "weapons", [] { duel.laser_direction[0] = FACING_RIGHT; }},
        {"firepower", "match", [] { duel_player[0].firepower = 30; }},
        {"defence", "match", [] { duel_player[1].defence = 70; }},
        {"shield unlocked", "match", [] { duel_player[0].shield_unlocked = 0; }},
        {"laser unlocked", "match", [] { duel_player[1].laser_unlocked = 0; }},
        {"slot", "match", [] { duel_player[0].slot = 4; }},
        {"wins", "match", [] { duel.wins[1] = 3; }},
        {"palette cycling", "match", [] { presentation.palette_cycling = 1; }},
        {"cycling counter", "match", [] { presentation.cycle_frame_counter = 7; }},
        {"cycling channel", "match", [] { presentation.cycle_channels[12] = 21; }},
        {"cycling direction", "match", [] { presentation.cycle_direction = -1; }},
        {"work palette", "match", [] { presentation.work_palette[241].g ^= 1; }},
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

// --- The fight's description: every field of the game's records, each seen

// The bytes of the records the description walks, each marked as often as a
// described field covers it.
struct record_bytes {
    const char *name;
    const unsigned char *first;
    size_t size;
    std::vector<int> covered;
};

TEST(fight_fields, the_description_covers_each_byte_of_the_duel_the_duel_players_and_the_presentation_once)
{
    std::vector<record_bytes> records = {
        {"duel", reinterpret_cast<const unsigned char *>(&duel), sizeof duel, {}},
        {"duel_player", reinterpret_cast<const unsigned char *>(duel_player), sizeof duel_player, {}},
        {"presentation", reinterpret_cast<const unsigned char *>(&presentation), sizeof presentation, {}},
    };
    for (record_bytes &r : records)
        r.covered.assign(r.size, 0);
    const fight_in_play live = live_fight();
    for_each_fight_field([&](const fight_field &field, auto select) {
        const auto &value = select(live);
        const auto *at = reinterpret_cast<const unsigned char *>(&value);
        for (record_bytes &r : records)
            if (at >= r.first && at + sizeof value <= r.first + r.size) {
                for (size_t i = 0; i < sizeof value; i++)
                    r.covered[static_cast<size_t>(at - r.first) + i]++;
                return;
            }
        ADD_FAILURE() << field.name << "[" << field.index << "] lies outside the records";
    });
    for (const record_bytes &r : records) {
        std::string wrong;   // " byte:times" of each byte described other than once
        for (size_t i = 0; i < r.size; i++)
            if (r.covered[i] != 1)
                wrong += " " + std::to_string(i) + ":" + std::to_string(r.covered[i]);
        EXPECT_EQ(wrong, "") << r.name;
    }
}

// A value changed by one.
void change(tick_word &word) { word.set(static_cast<int16_t>(word.get() ^ 1)); }
template <class T> void change(T &value) { value ^= 1; }

TEST(fight_fields, each_field_alone_changes_its_part_of_the_fight_digest_and_the_run_digest_and_is_put_back)
{
    duel_stage stage(input_script().idle(1000));
    ASSERT_TRUE(stage.ready());
    fresh_duel(3);
    stage.run([] { start_duel_fight(2); });

    struct field_change {
        std::string what;
        const char *part;   // what the fight digest names
        std::function<void()> apply;
    };
    std::vector<field_change> changes;
    const fight_in_play live = live_fight();
    for_each_fight_field([&](const fight_field &field, auto select) {
        const std::string what = std::string(field.name) + "[" + std::to_string(field.index) + "]";
        const char *part = field.part == FIGHT_SHIPS ? "ships" : field.part == FIGHT_WEAPONS ? "weapons" : "match";
        if constexpr (std::is_same_v<std::decay_t<decltype(select(live))>, RGB>) {
            changes.push_back({what + ".r", part, [=] { select(live).r ^= 1; }});
            changes.push_back({what + ".g", part, [=] { select(live).g ^= 1; }});
            changes.push_back({what + ".b", part, [=] { select(live).b ^= 1; }});
        } else {
            changes.push_back({what, part, [=] { change(select(live)); }});
        }
    });

    // Each change is taken into a state of its own and put back both ways: a
    // field that the save or the restore left out would stay as it is.
    auto unchanged = std::make_unique<fight_state>(), changed = std::make_unique<fight_state>();
    for (const field_change &c : changes) {
        ASSERT_TRUE(save_fight_state(*unchanged));
        const fight_digest before = digest_fight();
        const uint64_t run_before = summarise_run(0, 0).digest;
        c.apply();
        const fight_digest after = digest_fight();
        const uint64_t run_after = summarise_run(0, 0).digest;
        EXPECT_EQ(after.differing(before), c.part) << c.what;
        EXPECT_NE(run_after, run_before) << c.what << " is not in the run digest";
        ASSERT_TRUE(save_fight_state(*changed));
        restore_fight_state(*unchanged);
        EXPECT_EQ(digest_fight().differing(before), "") << c.what << " was not put back";
        EXPECT_EQ(summarise_run(0, 0).digest, run_before) << c.what << " was not put back";
        restore_fight_state(*changed);
        EXPECT_EQ(digest_fight().differing(after), "") << c.what << " was not taken";
        EXPECT_EQ(summarise_run(0, 0).digest, run_after) << c.what << " was not taken";
        restore_fight_state(*unchanged);
    }
}

// Two machines compare these digests, so a game must compute them as the
// games already out there do: the digests of a known Techno match, every
// frame of it, as the game computed them before its fight's state was one
// record. A change of a part's order, encoding or hash shows here.
TEST(fight_state, the_digests_of_a_known_match_are_those_earlier_games_compute)
{
    fresh_duel(3);
    net_match m(0);
    noisy_pilots pilots(7, true);
    sync_test run(m.net, [&] { return pilots.next(); });
    ASSERT_TRUE(m.run(2));
    ASSERT_EQ(run.frames().size(), 12824u);
    state_hash every_frame;
    for (const sync_frame &f : run.frames())
        every_frame.add(f.game.whole());
    const fight_digest &last = run.frames().back().game;
    EXPECT_EQ(last.ships, 0xa4f92b4df2b8766cull);
    EXPECT_EQ(last.weapons, 0x2f70663cc27e9804ull);
    EXPECT_EQ(last.match, 0x57ac8df34b1b1b47ull);
    EXPECT_EQ(last.buffer, 0x75db685fc37aa3ceull);
    EXPECT_EQ(last.screen, 0xbc07ce05c57423d3ull);
    EXPECT_EQ(every_frame.value(), 0xae6399f304cd9500ull);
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
        laser.push_back(duel.laser_energy[0].get());
        if (laser.size() == 1100)
            throw game_left{};
    };
    m.net.input = input_word();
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
                x_at_20 = duel.ships[0].x;
            }
            if (poll == 30) {
                // Back to poll 20, and from there the first player holds still and fires.
                clock_first = m.net.clock().now;
                x_first = duel.ships[0].x;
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
            x_again = duel.ships[0].x;
            engine_again = duel.ships[0].engine_sound_on;
            heard_at_end = m.log().size();
            frames_at_end = m.stage.platform.frames_presented();
            m.net.end_silence();
            throw game_left{};
        }
        m.net.input = input_word(rolled_back ? BTN_L : PAD_RIGHT);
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
