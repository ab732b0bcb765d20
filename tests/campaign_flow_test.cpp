// The campaign's flow through the real program, headless: the slot menu, new
// game, every way out, the end test, and a won mission through the shop and
// the save.

#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Score 1234, next mission 2, firepower 12, defence 60, Leicht, nothing unlocked.
const bytes SLOT_MISSION_2 = {0xD2, 0x04, 0, 0, 2, 0, 0, 0, 12, 0, 60, 0, 1, 0, 0, 0, 0, 0};

bytes with_mission(bytes b, unsigned char mission)
{
    b[4] = mission;
    return b;
}

void write_file(const scratch_folder &folder, const std::string &name, const bytes &b)
{
    std::ofstream out(folder.path() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

bytes file_bytes(const scratch_folder &folder, const std::string &name)
{
    std::string s = folder.read(name);
    return bytes(s.begin(), s.end());
}

// Every glyph pixel of the text, drawn at (x, y), shows the colour.
bool text_shown(const pixels &shot, FONT *f, const char *text, int x, int y, int colour)
{
    BITMAP *glyphs = create_bitmap(text_length(f, text), text_height(f));
    clear_to_color(glyphs, 0);
    textout_ex(glyphs, f, text, 0, 0, 255, -1);
    bool shown = true;
    for (int j = 0; j < glyphs->h && shown; j++)
        for (int i = 0; i < glyphs->w && shown; i++)
            if (getpixel(glyphs, i, j) == 255 && shot.at(x + i, y + j) != colour)
                shown = false;
    destroy_bitmap(glyphs);
    return shown;
}

bool centred_text_shown(const pixels &shot, FONT *f, const char *text, int y, int colour)
{
    return text_shown(shot, f, text, 160 - text_length(f, text) / 2, y, colour);
}

// Pixels of the play area that differ between two frames, apart from the
// glyph pixels of the text drawn centred at y.
int changed_beside_centred_text(const pixels &before, const pixels &after, FONT *f, const char *text, int y)
{
    BITMAP *glyphs = create_bitmap(320, 200);
    clear_to_color(glyphs, 0);
    textout_centre_ex(glyphs, f, text, 160, y, 255, -1);
    int changed = 0;
    for (int j = 0; j < 200; j++)
        for (int i = 0; i < 320; i++)
            changed += getpixel(glyphs, i, j) != 255 && before.at(i, j) != after.at(i, j);
    destroy_bitmap(glyphs);
    return changed;
}

// What a run did that the flow tests look at: the palette cycling at every
// entry of the main menu, and the last frame before some events.
struct flow_watch {
    explicit flow_watch(piloted_game &game) : platform(game.platform)
    {
        // A loop that never ends ends the run after far more frames than any of these runs needs.
        platform.on_frame = [this](BITMAP *) { return !stop && platform.frames_presented() < 40000; };
        platform.on_event = [this](const platform_event &e) {
            if (e.text == "play_midi 47 loop")
                cycling_at_menu.push_back(presentation.palette_cycling);
            // The fonts are gone once the run is over: look at the screen now.
            if (e.text == "rest 2000" && game_data)
                game_over_shown = text_shown(shown(), menu_font(), "GAME OVER", 120, 90, MENU_HEADING);
        };
    }
    // The play area of the last frame presented.
    static pixels shown() { return pixels(screen, 0, 20, 320, 200); }
    int count(const std::string &text) const
    {
        int n = 0;
        for (const platform_event &e : platform.events())
            n += e.text == text;
        return n;
    }

    piloted_platform &platform;
    bool game_over_shown = false;      // "GAME OVER" on the frame before the 2000 ms rest
    std::vector<int> cycling_at_menu;  // presentation.palette_cycling each time the menu music began (title, menus)
    bool stop = false;                 // the next frame ends the run
};

const std::string DRONE = "play_sample 1 255 127 1000 loop";
const std::string MISSION_MUSIC = "play_midi 44 loop";
const std::string SLOT_DELETE = "play_sample 19 255 127 1000 once";

// Through the title, "Einzelspieler", then the slot menu's first frames.
input_script into_slot_menu()
{
    return through_title().tap(BTN_B).idle(100);
}

} // namespace

TEST(campaign_flow, a_new_game_on_an_empty_slot_starts_mission_1_and_r_leads_back_with_the_new_game_saved)
{
    piloted_game game(into_slot_menu().tap(BTN_B).idle(100).tap(BTN_B).idle(1000).tap(BTN_R).idle(200));
    flow_watch watch(game);
    ASSERT_EQ(game.run(), 0);
    const bytes fresh = {0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 50, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(file_bytes(game.folder, "slot1.dat"), fresh);
    EXPECT_EQ(profile.mission, 1);  // the new game's 0, raised
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(watch.count(MISSION_MUSIC), 1);
    EXPECT_EQ(watch.count(DRONE), 1);
    EXPECT_EQ(watch.count("set_volume 150 255"), 1);
    // Back in the main menu, with the cycling off.
    EXPECT_EQ(watch.cycling_at_menu, (std::vector<int>{0, 0, 0}));
}

TEST(campaign_flow, every_way_out_switches_the_cycling_off_and_leaves_the_slot_file_as_it_was)
{
    struct row {
        const char *name;
        unsigned char mission;  // in the slot file
        input_script after_slot_menu;
        bool mission_played;
        bool game_over;
    };
    const row rows[] = {
        {"X in the slot menu", 2, input_script().tap(BTN_X).idle(200), false, false},
        {"R in a mission", 2, input_script().tap(BTN_B).idle(2000).tap(BTN_R).idle(200), true, false},
        {"L in a mission", 3, input_script().tap(BTN_B).idle(2000).tap(BTN_L).idle(200), true, false},
        // No input at all once the slot is chosen: the ship is lost.
        {"game over", 2, input_script().tap(BTN_B).idle(90000).tap(BTN_B).idle(200), true, true},
        // The real credits take 1101 steps of 30 ms.
        {"a slot after the real ending", 5, input_script().tap(BTN_B).idle(34000), false, false},
        {"a damaged slot's mission 9", 9, input_script().tap(BTN_B).idle(200), false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        input_script script = into_slot_menu();
        // Append the row's steps.
        input_script whole = script;
        for (long t = 0; t < r.after_slot_menu.length();) {
            const input_script::step *s = r.after_slot_menu.at(t);
            whole.hold(s->controls, s->ms);
            t += s->ms;
        }
        piloted_game game(whole);
        const bytes saved = with_mission(SLOT_MISSION_2, r.mission);
        write_file(game.folder, "slot1.dat", saved);
        flow_watch watch(game);
        ASSERT_EQ(game.run(), 0);

        EXPECT_EQ(file_bytes(game.folder, "slot1.dat"), saved);
        EXPECT_EQ(watch.cycling_at_menu, (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(watch.count(DRONE), r.mission_played ? 1 : 0);
        // Each main menu entry stops the drone; so do the game over and the credits.
        EXPECT_EQ(watch.count("stop_sample 1"), 2 + (r.game_over ? 1 : 0) + (r.mission == 5 ? 1 : 0));
        EXPECT_EQ(watch.game_over_shown, r.game_over);
    }
}

TEST(campaign_flow, holding_a_deletes_the_slot_on_every_pass_with_its_sound_each_time)
{
    piloted_game game(into_slot_menu().hold(BTN_A, 300).idle(100).tap(BTN_X).idle(200));
    write_file(game.folder, "slot1.dat", SLOT_MISSION_2);
    flow_watch watch(game);
    long frames_while_held = 0;
    long a_from = into_slot_menu().length(), a_until = a_from + 300;
    game.platform.on_frame = [&](BITMAP *) {
        long t = game.platform.now();
        frames_while_held += t >= a_from && t < a_until;
        return true;
    };
    ASSERT_EQ(game.run(), 0);
    EXPECT_FALSE(game.folder.exists("slot1.dat"));
    int deletions = watch.count(SLOT_DELETE);
    // One deletion a pass: one per frame shown while A was held (the first
    // and last frame may fall either side of the press).
    EXPECT_GE(deletions, 50);
    EXPECT_LE(std::abs(deletions - frames_while_held), 1) << frames_while_held;
}

TEST(campaign_flow, the_end_test_passes_first_in_the_frame_after_tick_10000_however_early_the_field_is_clear)
{
    mission_rig rig;
    ASSERT_TRUE(rig.ready());
    ASSERT_TRUE(rig.begin(1, 1));
    clear_spawn_tables();
    seeker_spawns[1] = 300;  // one enemy, shot long before the end
    rig.platform.controller = [&rig]() { return static_cast<int>(pilot_controls(rig.state)); };
    long passes = 0;
    frame_outcome outcome = frame_outcome::PLAYING;
    while (outcome == frame_outcome::PLAYING && passes < 20000) {
        outcome = campaign_frame(rig.state);
        passes++;
    }
    EXPECT_EQ(outcome, frame_outcome::WON);
    EXPECT_EQ(profile.score, 25);
    // 10000 frames played; the next pass finds the mission won.
    EXPECT_EQ(passes, 10001);
    EXPECT_EQ(rig.state.tick, 10001);
}

TEST(campaign_flow, winning_mission_2_unlocks_the_shield_saves_mission_3_and_says_so)
{
    // Slot 1 holds mission 2 on "Leicht"; the pilot flies it; in the shop
    // the cursor goes down twice to "Ende"; R leaves the save message and is
    // held on into the next mission, which must not take it for the quit
    // button: mission 3 plays once R is let go, and a fresh R leaves it.
    piloted_game game(into_slot_menu().tap(BTN_B).idle(1000000000));
    write_file(game.folder, "slot1.dat", SLOT_MISSION_2);
    flow_watch watch(game);
    enum { MENUS, FLYING, AFTER_WIN } phase = MENUS;
    long won_at = 0;
    bool won_shown = false, saved_shown = false, unlock_shown = false, saved_seen = false;
    int32_t tick_at_second_r = 0;
    // The last two frames presented while flying, and what "MISSION ERFOLGREICH" changed of the frame before it.
    std::unique_ptr<pixels> earlier, latest;
    int won_changed = -1;
    auto watch_frame = game.platform.on_frame;
    game.platform.on_frame = [&](BITMAP *scr) {
        // (Copied only near the end: a copy of every frame of the mission takes seconds.)
        if (phase == FLYING && campaign_in_play && campaign_in_play->tick >= 10000) {
            earlier = std::move(latest);
            latest = std::make_unique<pixels>(scr, 0, 20, 320, 200);
        }
        return watch_frame(scr);
    };
    auto previous_on_event = game.platform.on_event;
    game.platform.on_event = [&](const platform_event &e) {
        previous_on_event(e);
        if (phase == MENUS && e.text == DRONE)
            phase = FLYING;
        if (phase == FLYING && e.text == "rest 1000") {
            phase = AFTER_WIN;
            won_at = e.time_ms;
            won_shown = centred_text_shown(watch.shown(), menu_font(), "MISSION ERFOLGREICH", 80, MENU_HEADING);
            if (earlier && latest)
                won_changed = changed_beside_centred_text(*earlier, *latest, menu_font(), "MISSION ERFOLGREICH", 80);
        }
        if (phase == AFTER_WIN && e.text == "play_midi 47 loop")
            watch.stop = true;
    };
    game.platform.controller = [&]() -> int {
        if (phase == FLYING && campaign_in_play)
            return static_cast<int>(pilot_controls(*campaign_in_play));
        if (phase != AFTER_WIN)
            return -1;
        // After the 1000 ms of "MISSION ERFOLGREICH": down, down, B on "Ende",
        // then R for the save message, held into the next mission.
        const struct {
            long until;
            unsigned controls;
        } steps[] = {{1100, 0}, {1150, PAD_DOWN}, {1250, 0}, {1300, PAD_DOWN}, {1400, 0}, {1450, BTN_B}, {1700, 0}};
        long t = game.platform.now() - won_at;
        for (const auto &s : steps)
            if (t < s.until)
                return static_cast<int>(s.controls);
        if (!saved_seen) {
            saved_seen = true;
            saved_shown = centred_text_shown(watch.shown(), menu_font(), "Spiel wurde gespeichert", 80, MENU_BACKGROUND);
            unlock_shown = centred_text_shown(watch.shown(), message_font(),
                                              "Im Multiplay-Modus ist jetzt die Waffe 'Schild' verfuegbar!", 120,
                                              MENU_HEADING);
        }
        if (t < 1800)
            return static_cast<int>(BTN_R);
        if (t < 2500)
            return 0;
        if (!tick_at_second_r && campaign_in_play)
            tick_at_second_r = campaign_in_play->tick;
        return t < 2600 ? static_cast<int>(BTN_R) : 0;
    };
    ASSERT_EQ(game.run(), 0);
    ASSERT_EQ(phase, AFTER_WIN) << "mission 2 was not won";

    bytes file = file_bytes(game.folder, "slot1.dat");
    ASSERT_EQ(file.size(), 18u);
    EXPECT_EQ(file[4], 3);   // the next mission to play
    EXPECT_EQ(file[14], 1);  // shield unlocked
    EXPECT_EQ(file[16], 0);
    EXPECT_EQ(file[8], 12);  // nothing bought
    EXPECT_EQ(file[10], 60);
    EXPECT_EQ(file[12], 1);
    int32_t score = file[0] | file[1] << 8 | file[2] << 16 | file[3] << 24;
    EXPECT_GT(score, 1234);

    EXPECT_TRUE(won_shown);
    // Written over the last frame of play as it was shown: the ship is there, not a blank square.
    EXPECT_EQ(won_changed, 0);
    EXPECT_TRUE(saved_seen);
    EXPECT_TRUE(saved_shown);
    EXPECT_TRUE(unlock_shown);
    // Mission 3 began (its music), played while R was let go, and the
    // second R left it.
    EXPECT_EQ(watch.count(MISSION_MUSIC), 2);
    EXPECT_GT(tick_at_second_r, 50);
    EXPECT_EQ(watch.cycling_at_menu, (std::vector<int>{0, 0, 0}));
}
