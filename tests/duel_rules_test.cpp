// The duel's rules as tables, one row per value: how close one ship may come
// to the other, where shots end on each side, the engine sound from one fight
// into the next, both ships destroyed in one fight, the editor's blanks, the
// mode menu's choices from the real menus; two players unlike in every value,
// from "Laden" and "Benutzer" into a fight, each hit, shield and laser on its
// own side; health 1 and 0; every part of the quit chord.

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "duel_stage.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Both players on "Normal", the ships where the case wants them, at rest, on
// an empty field: nothing of the arena on the screen from the first frame on.
void start_on_empty_field(place first, place second)
{
    apply_duel_preset(2);
    start_duel_fight(1);
    place_ships(first, second);
    clear_bitmap(back_buffer);
}

void frames(int n)
{
    for (int i = 0; i < n; i++)
        duel_fight_frame();
}

} // namespace

TEST(duel_rules, a_ship_stops_15_pixels_short_of_the_other_head_on_and_within_15_sideways)
{
    struct row {
        const char *name;
        unsigned control;  // the first player's, held in the second frame
        place other;       // the first ship starts at (150, 100)
        place expected;
    };
    const row rows[] = {
        // Head on: the step that would leave 15 pixels between the corners is refused, 16 is allowed.
        {"up, 15 apart after the step", PAD_UP, {150, 84}, {150, 100}},
        {"up, 16 apart after the step", PAD_UP, {150, 83}, {150, 99}},
        {"down, 15 apart after the step", PAD_DOWN, {150, 116}, {150, 100}},
        {"down, 16 apart after the step", PAD_DOWN, {150, 117}, {150, 101}},
        {"left, 15 apart after the step", PAD_LEFT, {134, 100}, {150, 100}},
        {"left, 16 apart after the step", PAD_LEFT, {133, 100}, {149, 100}},
        {"right, 15 apart after the step", PAD_RIGHT, {166, 100}, {150, 100}},
        {"right, 16 apart after the step", PAD_RIGHT, {167, 100}, {151, 100}},
        // Sideways: the other ship ahead, 15 pixels to the side stops the ship, 16 lets it pass.
        {"up, the other 15 to the right", PAD_UP, {165, 90}, {150, 100}},
        {"up, the other 16 to the right", PAD_UP, {166, 90}, {150, 99}},
        {"down, the other 15 to the left", PAD_DOWN, {135, 110}, {150, 100}},
        {"down, the other 16 to the left", PAD_DOWN, {134, 110}, {150, 101}},
        {"left, the other 15 below", PAD_LEFT, {140, 115}, {150, 100}},
        {"left, the other 16 below", PAD_LEFT, {140, 116}, {149, 100}},
        {"right, the other 15 above", PAD_RIGHT, {160, 85}, {150, 100}},
        {"right, the other 16 above", PAD_RIGHT, {160, 84}, {151, 100}},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames({0, r.control}));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_on_empty_field({150, 100}, r.other);
            frames(2);
        })) << r.name;
        EXPECT_EQ(duel.ships[0].x, r.expected.x) << r.name;
        EXPECT_EQ(duel.ships[0].y, r.expected.y) << r.name;
        // The other ship has not moved.
        EXPECT_EQ(duel.ships[1].x, r.other.x) << r.name;
        EXPECT_EQ(duel.ships[1].y, r.other.y) << r.name;
    }
}

TEST(duel_rules, a_shot_ends_beyond_minus_5_and_320_across_and_minus_5_and_200_down)
{
    struct row {
        const char *name;
        int direction;
        place from;  // before the frame's advance of 3
        bool still_flying;
    };
    const row rows[] = {
        {"up to -5", FACING_UP, {156, -2}, true},     {"up to -6", FACING_UP, {156, -3}, false},
        {"down to 200", FACING_DOWN, {156, 197}, true}, {"down to 201", FACING_DOWN, {156, 198}, false},
        {"left to -5", FACING_LEFT, {-2, 106}, true}, {"left to -6", FACING_LEFT, {-3, 106}, false},
        {"right to 320", FACING_RIGHT, {317, 106}, true}, {"right to 321", FACING_RIGHT, {318, 106}, false},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(0, 1));
        ASSERT_TRUE(s.ready());
        ASSERT_TRUE(s.run([&] {
            start_on_empty_field({150, 100}, {60, 40});
            duel_ship &ship = duel.ships[0];
            ship.shot_direction = r.direction;
            ship.shot_x = r.from.x;
            ship.shot_y = r.from.y;
            frames(1);
        })) << r.name;
        EXPECT_EQ(duel.ships[0].shot_direction != 0, r.still_flying) << r.name;
    }
}

TEST(duel_rules, the_engine_sound_goes_on_from_one_fight_into_the_next)
{
    // Fight 1: the first ship moves for three frames and its engine starts.
    // Fight 2 begins with it still moving: no second start; it stops after two frames.
    const std::vector<unsigned> controls = {PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, 0, 0, 0};
    duel_stage s(fight_frames(controls));
    ASSERT_TRUE(s.ready());
    std::vector<std::string> engine;
    size_t first_fight_frames = 0;
    ASSERT_FALSE(s.run([&] {
        apply_duel_preset(2);
        start_duel_fight(1);
        for (duel_ship &ship : duel.ships)
            ship.moving = ship.engine_sound_on = 0;
        frames(3);
        first_fight_frames = s.shots.size();
        ASSERT_EQ(duel.ships[0].moving, 1);
        start_duel_fight(1);
        frames(10);
    }));
    for (const std::string &e : s.sounds())
        if (e == "play_sample 1 255 127 1000 loop" || e == "stop_sample 1")
            engine.push_back(e);
    EXPECT_EQ(engine, (std::vector<std::string>{"play_sample 1 255 127 1000 loop", "stop_sample 1"}));
    // The second fight's first frame shows the first ship with its engine on, at its start.
    ASSERT_GT(s.shots.size(), first_fight_frames + 1);
    const pixels &first_frame = s.shots[first_fight_frames + 1];
    BITMAP *engine_on = duel_picture(SPR_SHIP1_MOVE_UP);
    int matching = 0, drawn = 0;
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++)
            if (getpixel(engine_on, x, y) != 0) {
                drawn++;
                matching += first_frame.at(20 + x, 20 + y) == getpixel(engine_on, x, y);
            }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(matching, drawn);
}

TEST(duel_rules, both_ships_destroyed_the_second_explodes_first_and_the_second_ship_is_left_on_screen)
{
    duel_stage s(input_script().idle(3500));
    ASSERT_TRUE(s.ready());
    s.keep_shots = false;
    bool fight_begins = false, watching = false;
    std::vector<pixels> after;
    s.platform.on_event = [&](const platform_event &e) {
        if (e.text == "install_int 1000") {
            fight_begins = true;
            watching = false;
        }
        if (e.text == "stop_midi")
            watching = true;
    };
    // Both ships are destroyed in the fight's first frame, where they stand.
    s.platform.pilot = [&](handheld_pad_state &) {
        if (fight_begins) {
            fight_begins = false;
            duel.ships[0].destroyed = duel.ships[1].destroyed = 1;
        }
        return false;
    };
    s.on_frame = [&](BITMAP *scr) {
        if (watching && after.size() < 16)
            after.emplace_back(scr, 0, 20, 320, 200);
    };
    apply_duel_preset(2);
    duel.wins[0] = duel.wins[1] = 0;
    s.run([] { run_duel_match(1); });
    // Six explosion frames on the second ship beside the first one's idle
    // picture, its empty place; then the same with the roles exchanged; then the tally.
    ASSERT_GE(after.size(), 15u);
    const place first = {20, 20}, second = {290, 170};
    struct step {
        int frame;
        int picture;  // -1: the empty place
        place at;
    };
    const step steps[] = {
        {0, SPR_EXPLOSION_1, second}, {0, SPR_SHIP1_IDLE_UP, first}, {5, SPR_EXPLOSION_6, second},
        {5, SPR_SHIP1_IDLE_UP, first}, {6, -1, second},             {6, SPR_SHIP1_IDLE_UP, first},
        {7, SPR_EXPLOSION_1, first},  {7, SPR_SHIP2_IDLE_UP, second}, {12, SPR_EXPLOSION_6, first},
        {13, -1, first},              {13, SPR_SHIP2_IDLE_UP, second},
    };
    for (const step &st : steps) {
        const pixels &shot = after[st.frame];
        if (st.picture < 0) {
            EXPECT_EQ(count_colour_in(shot, 0, st.at.x, st.at.y, 15, 15), 15 * 15) << "frame " << st.frame;
        } else {
            EXPECT_EQ(differing_pixels(duel_picture(st.picture), shot, st.at.x, st.at.y), 0)
                << "frame " << st.frame << " picture " << st.picture;
        }
    }
    for (int i = 1; i < 6; i++) {
        EXPECT_EQ(differing_pixels(duel_picture(SPR_EXPLOSION_1 + i), after[i], second.x, second.y), 0) << i;
        EXPECT_EQ(differing_pixels(duel_picture(SPR_EXPLOSION_1 + i), after[7 + i], first.x, first.y), 0) << i;
    }
    EXPECT_EQ(duel.wins[0], 1);
    EXPECT_EQ(duel.wins[1], 1);
    // One explosion sound for both.
    EXPECT_EQ(s.count_events("play_sample 12 "), 1);
}

TEST(duel_rules, the_blanks_after_each_editor_label_wipe_a_longer_value)
{
    // Staerke 10 down to 1, on to 32, right to 1; Health 50 up to 100, then
    // down to 9: each value that loses a digit leaves nothing of the old one.
    input_script script;
    script.idle(50);
    for (int i = 0; i < 10; i++)
        script.tap(PAD_LEFT);  // 9, 8, ... 1, 32
    script.tap(PAD_RIGHT);     // 1
    script.tap(PAD_DOWN);
    for (int i = 0; i < 50; i++)
        script.tap(PAD_RIGHT);  // Health 51 .. 100
    for (int i = 0; i < 91; i++)
        script.tap(PAD_LEFT);   // Health 99 .. 9
    script.tap(BTN_X).idle(50);
    struct row {
        const char *name;
        int values[4];
        int highlighted;  // the row whose value changed
        int from;         // its value in the frame before
        bool seen;
    };
    row rows[] = {
        {"Staerke from 10 to 9", {9, 50, 0, 0}, 1, 10, false},
        {"Staerke from 32 to 1", {1, 50, 0, 0}, 1, 32, false},
        {"Health from 100 to 99", {1, 99, 0, 0}, 2, 100, false},
        {"Health from 10 to 9", {1, 9, 0, 0}, 2, 10, false},
    };
    int before[2] = {0, 0};  // Staerke and Health in the frame before
    static const char *const LABELS[] = {"Staerke:", "Health:", "Schild:", "Laser:"};
    duel_stage s(script);
    ASSERT_TRUE(s.ready());
    s.keep_shots = false;
    // Each frame whose values are a row's is compared with the editor as it should look.
    s.on_frame = [&](BITMAP *scr) {
        const duel_player_record &p = duel_player[0];
        const int now[2] = {p.firepower, p.defence};
        for (row &r : rows) {
            if (r.seen || now[0] != r.values[0] || now[1] != r.values[1] || menu_choice != r.highlighted ||
                before[r.highlighted - 1] != r.from)
                continue;
            BITMAP *expected = create_bitmap(320, 200);
            clear_to_color(expected, MENU_BACKGROUND);
            textout_ex(expected, menu_font(), "Benutzer 1", 110, 5, MENU_HEADING, -1);
            for (int i = 0; i < 4; i++) {
                textout_ex(expected, menu_font(), LABELS[i], 110, 50 + 30 * i,
                           i + 1 == r.highlighted ? MENU_HIGHLIGHT : MENU_ITEM, -1);
                textprintf_ex(expected, menu_font(), 180, 50 + 30 * i, MENU_ITEM, -1, "%d", r.values[i]);
            }
            r.seen = differing_pixels(expected, pixels(scr, 0, 20, 320, 200)) == 0;
            destroy_bitmap(expected);
        }
        before[0] = now[0];
        before[1] = now[1];
    };
    ASSERT_TRUE(s.run([] { edit_duel_stats(); }));
    for (const row &r : rows)
        EXPECT_TRUE(r.seen) << r.name;
}

namespace {

// The menus and line-up screens all put their heading at (110, 5).
const char *const HEADINGS[] = {"AUSWAHL", "LEVELS", "SPIELMODUS", "SPIELER 1", "SPIELER 2", "Benutzer 1",
                                "Benutzer 2"};

std::string heading_of(BITMAP *scr)
{
    for (const char *heading : HEADINGS) {
        BITMAP *expected = create_bitmap(text_length(menu_font(), heading) + 8, text_height(menu_font()));
        clear_to_color(expected, MENU_BACKGROUND);
        textout_ex(expected, menu_font(), heading, 0, 0, MENU_HEADING, -1);
        bool same = differing_pixels(expected, pixels(scr, 110, 25, expected->w, expected->h)) == 0;
        destroy_bitmap(expected);
        if (same)
            return heading;
    }
    return "";
}

void write_slot(const scratch_folder &folder, int slot, int16_t firepower, int16_t defence, int16_t shield,
                int16_t laser)
{
    const unsigned char b[18] = {0x10, 0x27, 0, 0, 3, 0, 0, 0, static_cast<unsigned char>(firepower), 0,
                                 static_cast<unsigned char>(defence), 0, 2, 0, static_cast<unsigned char>(shield), 0,
                                 static_cast<unsigned char>(laser), 0};
    std::ofstream out(folder.path() + "/slot" + std::to_string(slot) + ".dat", std::ios::binary);
    out.write(reinterpret_cast<const char *>(b), sizeof b);
}

} // namespace

TEST(duel_rules, the_mode_menu_leads_to_each_line_up_and_x_there_back_to_the_main_menu_with_no_fight)
{
    const unsigned QUIT = BTN_B | BTN_X | BTN_Y | BTN_A;
    struct row {
        const char *name;
        int mode;
        input_script line_up;  // from the first line-up screen (or the fight) on
        bool fight;
        duel_player_record first, second;  // slot, firepower, defence, shield, laser (when a fight began)
        std::vector<std::string> screens;  // after SPIELMODUS
    };
    const std::vector<std::string> none;
    const row rows[] = {
        {"Sudden Death", 1, input_script().idle(200).hold(QUIT, 100), true, {0, 20, 20, 0, 0}, {0, 20, 20, 0, 0},
         {"AUSWAHL"}},
        {"Normal", 2, input_script().idle(200).hold(QUIT, 100), true, {0, 10, 50, 0, 0}, {0, 10, 50, 0, 0},
         {"AUSWAHL"}},
        {"Techno", 3, input_script().idle(200).hold(QUIT, 100), true, {0, 10, 50, 1, 1}, {0, 10, 50, 1, 1},
         {"AUSWAHL"}},
        {"Laden, slots 1 and 2", 4,
         input_script().tap(BTN_B).idle(100).tap(PAD_DOWN).tap(BTN_B).idle(300).hold(QUIT, 100), true,
         {1, 14, 70, 1, 0}, {2, 16, 80, 1, 1}, {"SPIELER 1", "SPIELER 2", "AUSWAHL"}},
        {"Laden, X", 4, input_script().tap(BTN_X), false, {}, {}, {"SPIELER 1", "AUSWAHL"}},
        {"Laden, X with B", 4, input_script().tap(BTN_X | BTN_B), false, {}, {}, {"SPIELER 1", "AUSWAHL"}},
        // B and X first seen together while the pad is let go.
        {"Laden, X with B while the pad centres", 4,
         input_script().idle(40).hold(PAD_DOWN, 60).hold(PAD_DOWN | BTN_B | BTN_X, 60).hold(BTN_B | BTN_X, 60),
         false, {}, {}, {"SPIELER 1", "AUSWAHL"}},
        {"Benutzer", 5,
         input_script().tap(PAD_RIGHT).tap(BTN_B).idle(100).tap(BTN_B).idle(300).hold(QUIT, 100), true,
         {0, 11, 50, 0, 0}, {0, 10, 50, 0, 0}, {"Benutzer 1", "Benutzer 2", "AUSWAHL"}},
        {"Benutzer, X", 5, input_script().tap(BTN_X), false, {}, {}, {"Benutzer 1", "AUSWAHL"}},
        {"Benutzer, X in the second editor", 5, input_script().tap(BTN_B).idle(100).tap(BTN_X), false, {}, {},
         {"Benutzer 1", "Benutzer 2", "AUSWAHL"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        input_script script = through_title();
        script.idle(100).tap(PAD_DOWN).tap(BTN_B).idle(100).tap(BTN_B).idle(100);
        for (int i = 1; i < r.mode; i++)
            script.tap(PAD_DOWN);
        script.tap(BTN_B);
        for (long t = 0; t < r.line_up.length();) {
            const input_script::step *st = r.line_up.at(t);
            script.hold(st->controls, st->ms);
            t += st->ms;
        }
        script.idle(300);
        piloted_game game(script);
        write_slot(game.folder, 1, 14, 70, 1, 0);
        write_slot(game.folder, 2, 16, 80, 1, 1);
        duel_player[0] = duel_player[1] = {0, 0, 0, 0, 0};
        std::vector<std::string> screens;
        bool past_mode_menu = false;
        int fights = 0;
        game.platform.on_event = [&](const platform_event &e) { fights += e.text == "install_int 1000"; };
        game.platform.on_frame = [&](BITMAP *scr) {
            std::string h = heading_of(scr);
            if (h == "SPIELMODUS")
                past_mode_menu = true;
            else if (past_mode_menu && !h.empty() && (screens.empty() || screens.back() != h))
                screens.push_back(h);
            return true;
        };
        game.run();
        EXPECT_EQ(screens, r.screens);
        EXPECT_EQ(fights, r.fight ? 1 : 0);
        if (r.fight) {
            for (int p = 0; p < 2; p++) {
                const duel_player_record &want = p == 0 ? r.first : r.second;
                const duel_player_record &got = duel_player[p];
                EXPECT_EQ(got.firepower, want.firepower) << "player " << p;
                EXPECT_EQ(got.defence, want.defence) << "player " << p;
                EXPECT_EQ(got.shield_unlocked, want.shield_unlocked) << "player " << p;
                EXPECT_EQ(got.laser_unlocked, want.laser_unlocked) << "player " << p;
                if (r.mode == 4) {
                    EXPECT_EQ(got.slot, want.slot) << "player " << p;
                }
            }
        }
    }
}

namespace {

// The first ship at (100, 175) facing right, the second at (201, 175) facing
// left, on an empty field: with both fire buttons held their shots meet the
// other ship in the same frame, hit after hit.
void face_off()
{
    start_duel_fight(1);
    clear_bitmap(back_buffer);
    place_ships({100, 175}, {201, 175});
    duel.ships[0].facing = FACING_RIGHT;
    duel.ships[1].facing = FACING_LEFT;
}

// The firepower and health bars of one panel as they should be drawn.
int panel_bars_differing(const pixels &shot, int player)
{
    const int px = player == 0 ? 20 : 275, py = player == 0 ? 15 : 165;
    BITMAP *expected = create_bitmap(32, 8);
    clear_bitmap(expected);
    const int firepower_w = duel_player[player].firepower / 2, health_w = duel.ships[player].health / 5;
    if (firepower_w > 0)
        blit(duel_picture(SPR_BAR_FIREPOWER), expected, 0, 0, 0, 0, firepower_w, 3);
    if (health_w > 0)
        blit(duel_picture(SPR_BAR_HEALTH), expected, 0, 0, 0, 5, health_w, 3);
    int differing = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 32 && px + x < 320; x++)
            differing += getpixel(expected, x, y) != shot.at(px + x, py + y);
    destroy_bitmap(expected);
    return differing;
}

} // namespace

TEST(duel_rules, unequal_players_from_laden_and_benutzer_each_hit_takes_the_shooters_firepower_from_the_others_health)
{
    struct row {
        const char *name;
        bool laden;
        input_script line_up;
        duel_player_record first, second;  // what the line-up gives
        fight_result result;
        int hits;                          // hits on each ship before the fight ended
    };
    // "Laden": slot 1 holds 14, 70, shield, no laser; slot 3 holds 16, 80, no shield, laser.
    // "Benutzer": 13, 48, shield, no laser against 9, 53, no shield, laser.
    input_script benutzer = presses({PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, PAD_DOWN, PAD_LEFT, PAD_LEFT, PAD_DOWN,
                                     PAD_LEFT, BTN_B, PAD_LEFT, PAD_DOWN, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT,
                                     PAD_DOWN, PAD_DOWN, PAD_RIGHT, BTN_B});
    const row rows[] = {
        // 70 - 5 * 16 < 1 while 80 - 5 * 14 = 10.
        {"Laden", true, presses({BTN_B, PAD_DOWN, PAD_DOWN, BTN_B}), {1, 14, 70, 1, 0}, {3, 16, 80, 0, 1},
         FIGHT_FIRST_DESTROYED, 5},
        // 48 - 5 * 9 = 3 while 53 - 5 * 13 < 1.
        {"Benutzer", false, benutzer, {0, 13, 48, 1, 0}, {0, 9, 53, 0, 1}, FIGHT_SECOND_DESTROYED, 5},
    };
    for (const row &r : rows) {
        input_script script = r.line_up;
        script.idle(100).hold(BTN_L | BTN_R, 8000);
        duel_stage s(script);
        ASSERT_TRUE(s.ready());
        write_slot(s.folder, 1, 14, 70, 1, 0);
        write_slot(s.folder, 3, 16, 80, 0, 1);
        duel_player[0] = duel_player[1] = {0, 0, 0, 0, 0};
        s.keep_shots = false;
        pixels last(back_buffer);
        s.on_frame = [&](BITMAP *scr) { last = pixels(scr, 0, 20, 320, 200); };
        fight_result result = FIGHT_ON;
        int frames_played = 0;
        ASSERT_TRUE(s.run([&] {
            ASSERT_TRUE(r.laden ? pick_duel_slots() : edit_duel_stats());
            wait_buttons(0, 0);
            face_off();
            while (result == FIGHT_ON && frames_played < 400) {
                result = duel_fight_frame();
                frames_played++;
            }
        })) << r.name;
        for (int p = 0; p < 2; p++) {
            const duel_player_record &want = p == 0 ? r.first : r.second;
            EXPECT_EQ(duel_player[p].firepower, want.firepower) << r.name << " player " << p;
            EXPECT_EQ(duel_player[p].defence, want.defence) << r.name << " player " << p;
            EXPECT_EQ(duel_player[p].shield_unlocked, want.shield_unlocked) << r.name << " player " << p;
            EXPECT_EQ(duel_player[p].laser_unlocked, want.laser_unlocked) << r.name << " player " << p;
        }
        EXPECT_EQ(result, r.result) << r.name;
        // Each ship lost the other's firepower per hit, from its own defence.
        EXPECT_EQ(duel.ships[0].health, r.first.defence - r.hits * r.second.firepower) << r.name;
        EXPECT_EQ(duel.ships[1].health, r.second.defence - r.hits * r.first.firepower) << r.name;
        EXPECT_EQ(s.count_events("play_sample 36 "), 2 * r.hits) << r.name;
        // A second or more of fighting: the first player's shield charged, the
        // second's laser as much, and neither the other weapon.
        EXPECT_GE(duel.shield_energy[0].get(), 1) << r.name;
        EXPECT_EQ(duel.laser_energy[1].get(), duel.shield_energy[0].get()) << r.name;
        EXPECT_EQ(duel.laser_energy[0].get(), 0) << r.name;
        EXPECT_EQ(duel.shield_energy[1].get(), 0) << r.name;
        // The last frame shown (before the last hit) has each panel with its own
        // firepower and the health it had then.
        for (duel_ship &ship : duel.ships)
            ship.health = ship.health + (&ship == &duel.ships[0] ? r.second.firepower : r.first.firepower);
        EXPECT_EQ(panel_bars_differing(last, 0), 0) << r.name;
        EXPECT_EQ(panel_bars_differing(last, 1), 0) << r.name;
    }
}

TEST(duel_rules, unequal_players_a_shield_guards_only_its_own_ship_and_a_laser_fires_on_its_own_charge)
{
    struct row {
        const char *name;
        int16_t shield[2];       // shield_active of each player
        int16_t laser[2];        // laser_energy of each player, both laser keys held
        bool fire;               // both fire buttons held
        int health[2];           // after the frames
        int lasers_fired;
        int destroyed[2];
    };
    // The first player: firepower 14, defence 70; the second: 16, 80. Both have both weapons.
    const row rows[] = {
        {"no shields: each loses the other's firepower", {0, 0}, {0, 0}, true, {54, 66}, 0, {0, 0}},
        {"the first shielded", {1, 0}, {0, 0}, true, {70, 66}, 0, {0, 0}},
        {"the second shielded", {0, 1}, {0, 0}, true, {54, 80}, 0, {0, 0}},
        {"only the first's laser charged", {0, 0}, {16, 0}, false, {70, 0}, 1, {0, 1}},
        {"only the second's laser charged", {0, 0}, {0, 16}, false, {0, 80}, 1, {1, 0}},
        {"the first's at 15, the second's at 16", {0, 0}, {15, 16}, false, {0, 80}, 1, {1, 0}},
        {"the first's at 16, the second's at 15", {0, 0}, {16, 15}, false, {70, 0}, 1, {0, 1}},
        {"both at 15", {0, 0}, {15, 15}, false, {70, 80}, 0, {0, 0}},
    };
    for (const row &r : rows) {
        std::vector<unsigned> controls(40, r.fire ? BTN_L | BTN_R : 0u);
        duel_stage s(fight_frames(controls, std::vector<std::vector<int>>(1, {KEY_RSHIFT, KEY_2})));
        ASSERT_TRUE(s.ready());
        s.keep_shots = false;
        ASSERT_TRUE(s.run([&] {
            duel_player[0] = {0, 14, 70, 1, 1};
            duel_player[1] = {0, 16, 80, 1, 1};
            face_off();
            for (int p = 0; p < 2; p++) {
                duel.shield_active[p].set(r.shield[p]);
                duel.laser_energy[p].set(r.laser[p]);
            }
            // Until both shots reached the other side once (29 frames), or the laser went off.
            for (int i = 0; i < 29 && !duel.ships[0].destroyed && !duel.ships[1].destroyed; i++)
                duel_fight_frame();
        })) << r.name;
        for (int p = 0; p < 2; p++) {
            EXPECT_EQ(duel.ships[p].health, r.health[p]) << r.name << " ship " << p;
            EXPECT_EQ(duel.ships[p].destroyed, r.destroyed[p]) << r.name << " ship " << p;
            // A charged laser emptied, one that was not kept its energy.
            EXPECT_EQ(duel.laser_energy[p].get(), r.laser[p] == 16 ? 0 : r.laser[p]) << r.name << " ship " << p;
        }
        EXPECT_EQ(s.count_events("play_sample 43 "), r.lasers_fired) << r.name;
    }
}

TEST(duel_rules, a_ship_is_destroyed_at_health_0_and_not_at_1_on_either_side)
{
    struct row {
        int shooter;
        int health_before;  // of the target, hit by firepower 12
        int health_after;
        bool destroyed;
    };
    const row rows[] = {
        {0, 13, 1, false}, {0, 12, 0, true}, {1, 13, 1, false}, {1, 12, 0, true},
    };
    for (const row &r : rows) {
        duel_stage s(fight_frames(0, 1));
        ASSERT_TRUE(s.ready());
        fight_result result = FIGHT_ON;
        ASSERT_TRUE(s.run([&] {
            start_on_empty_field({40, 175}, {150, 100});
            duel_ship &shooter = duel.ships[r.shooter], &target = duel.ships[1 - r.shooter];
            duel_player[r.shooter].firepower = 12;
            target.health = r.health_before;
            // The shot lands on the target's corner with its advance.
            shooter.shot_direction = FACING_UP;
            shooter.shot_x = target.x;
            shooter.shot_y = target.y + 3;
            result = duel_fight_frame();
        }));
        const duel_ship &target = duel.ships[1 - r.shooter];
        EXPECT_EQ(target.health, r.health_after) << r.shooter << " " << r.health_before;
        EXPECT_EQ(target.destroyed, r.destroyed ? 1 : 0) << r.shooter << " " << r.health_before;
        const fight_result destroyed = r.shooter == 0 ? FIGHT_SECOND_DESTROYED : FIGHT_FIRST_DESTROYED;
        EXPECT_EQ(result, r.destroyed ? destroyed : FIGHT_ON) << r.shooter << " " << r.health_before;
    }
}

TEST(duel_rules, no_part_of_the_quit_chord_leaves_the_fight_only_all_four)
{
    const unsigned CHORD[4] = {BTN_B, BTN_X, BTN_Y, BTN_A};
    for (unsigned subset = 1; subset < 16; subset++) {
        unsigned held = 0;
        for (int i = 0; i < 4; i++)
            if (subset & (1u << i))
                held |= CHORD[i];
        // Also with the first player's stick and both fire buttons held.
        for (unsigned extra : {0u, PAD_UP | BTN_L | BTN_R}) {
            duel_stage s(fight_frames(held | extra, 3));
            ASSERT_TRUE(s.ready());
            s.keep_shots = false;
            fight_result result = FIGHT_ON;
            int played = 0;
            ASSERT_TRUE(s.run([&] {
                start_on_empty_field({100, 100}, {200, 100});
                while (result == FIGHT_ON && played < 3) {
                    result = duel_fight_frame();
                    played++;
                }
            }));
            EXPECT_EQ(result, subset == 15 ? FIGHT_QUIT : FIGHT_ON) << "held " << held << " with " << extra;
            EXPECT_EQ(played, subset == 15 ? 1 : 3) << "held " << held << " with " << extra;
        }
    }
}
