// Whole runs against their references: the campaign on each difficulty from
// a new game through missions 1 to 3, the false ending, the boss and the
// credits, flown by the mission pilot; a mission lost; a Normal match on each
// arena and a Techno match with shields and lasers, flown by two small duel
// pilots. Every frame's state must equal the reference record's, and the
// chosen frames the reference pictures.

#include "campaign/campaign.h"
#include "campaign_pilot.h"
#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "duel_pilot.h"
#include "profile/profile.h"
#include "records_run.h"
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

// Long enough for any run; the runs end themselves at the main menu.
constexpr int FOREVER_MS = 100000000;

void expect_run_matches(const recorded_run &run, const std::vector<std::string> &pictures)
{
    EXPECT_EQ(run.record_failure(), "");
    for (const std::string &p : pictures)
        EXPECT_TRUE(run.has_picture(p)) << "the run never showed the picture " << p;
    for (const std::string &message : run.picture_failures())
        ADD_FAILURE() << message;
}

// --- the campaign

const char *const DIFFICULTY_NAMES[3] = {"leicht", "mittel", "schwer"};

void add(record_state &s, const char *name, long value)
{
    s.push_back({name, value});
}

// Everything of the campaign a player can see or feel, at one frame.
void campaign_fields(record_state &s, const campaign_state &c)
{
    add(s, "mission", profile.mission);
    add(s, "difficulty", profile.difficulty);
    add(s, "score", profile.score);
    add(s, "firepower", profile.firepower);
    add(s, "defence", profile.defence);
    add(s, "shield_unlocked", profile.shield_unlocked);
    add(s, "laser_unlocked", profile.laser_unlocked);
    add(s, "tick", c.tick);
    add(s, "health", c.health);
    add(s, "ship_x", c.ship_x);
    add(s, "ship_y", c.ship_y);
    add(s, "ship_destroyed", c.ship_destroyed);
    add(s, "shot", c.shot_active);
    add(s, "shot_x", c.shot_x);
    add(s, "shot_y", c.shot_y);
    add(s, "explosion", c.explosion_frame);
    add(s, "explosion_x", c.explosion_x);
    add(s, "explosion_y", c.explosion_y);
    add(s, "scroll_row", c.scroll_row);
    add(s, "scroll_flipped", c.scroll_flipped);
    add(s, "half_step", c.half_step);
    add(s, "boss", c.boss_active);
    add(s, "boss_x", c.boss_x);
    add(s, "boss_y", c.boss_y);
    add(s, "boss_hp", c.boss_hp);
    add(s, "boss_state", c.boss_state);
    add(s, "boss_left", c.boss_moving_left);
    add(s, "bomb_x", c.bomb_x);
    add(s, "bomb_y", c.bomb_y);
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        s.push_back({"fan" + std::to_string(i) + "_x", c.fan_x[i]});
        s.push_back({"fan" + std::to_string(i) + "_y", c.fan_y[i]});
    }
    add(s, "enemies", c.enemy_count);
    for (int i = 0; i < c.enemy_count && i < MAX_ENEMIES; i++) {
        const enemy &e = c.enemies[i];
        const std::string p = "e" + std::to_string(i + 1) + ".";
        s.push_back({p + "kind", e.kind});
        s.push_back({p + "x", e.x});
        s.push_back({p + "y", e.y});
        // Only sweepers and trackers fire; only sweepers keep a direction.
        if (e.kind == ENEMY_SWEEPER || e.kind == ENEMY_TRACKER) {
            s.push_back({p + "shot_x", e.shot_x});
            s.push_back({p + "shot_y", e.shot_y});
        }
        if (e.kind == ENEMY_SWEEPER)
            s.push_back({p + "left", e.moving_left});
    }
}

// From the title into "Einzelspieler" and B on "Slot 1"; with no slot file
// "NEUES SPIEL" follows, where B is taken on the difficulty.
input_script into_slot_1(int new_game_difficulty)
{
    input_script script = through_title().tap(BTN_B, 100).idle(200).tap(BTN_B, 100).idle(200);
    if (new_game_difficulty > 0) {
        for (int i = 1; i < new_game_difficulty; i++)
            script.tap(PAD_DOWN, 100);
        script.tap(BTN_B, 100);
    }
    return script.idle(FOREVER_MS);
}

// A slot file that plays this mission next, with no points, the shield from mission 2 on.
void write_slot_1(const scratch_folder &folder, int mission, int difficulty)
{
    const unsigned char shield = mission > 2 ? 1 : 0;
    const unsigned char bytes[18] = {0, 0, 0, 0, static_cast<unsigned char>(mission), 0, 0, 0, 10, 0, 50, 0,
                                     static_cast<unsigned char>(difficulty), 0, shield, 0, 0, 0};
    std::ofstream out(folder.path() + "/slot1.dat", std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// After "MISSION ERFOLGREICH": one purchase of firepower (nothing happens
// without the points), down to "Ende", then any button for the save message.
input_script after_a_won_mission()
{
    input_script s;
    return s.idle(1300).tap(BTN_B, 100).idle(200).tap(PAD_DOWN, 100).tap(PAD_DOWN, 100).idle(200).tap(BTN_B, 100)
        .idle(300).tap(BTN_B, 100);
}
// When the shop shows its purchase and the cursor on "Ende".
constexpr long SHOP_PICTURE_MS = 1300 + 200 + 200 + 200 + 200 + 100;

// One campaign run, recorded from the SLOT menu until the mission after
// the one begun is about to start (after the boss: until the main menu).
struct campaign_run {
    campaign_run(const std::string &name, int new_game_difficulty, bool piloted)
        : run(name, into_slot_1(new_game_difficulty), 5, "e")
    {
        run.platform.time_limit_ms = 60L * 60 * 1000;
        run.take = [this](record_state &s, std::string &where) {
            if (!campaign_in_play)
                return false;
            if (start_ms < 0) {
                start_ms = run.virtual_ms();
                in_campaign = true;
            }
            if (first_mission == 0 && campaign_in_play->tick > 1)
                first_mission = profile.mission;
            // The next mission (not the real credits after the boss) is another record's.
            if (first_mission > 0 && first_mission < 4 && profile.mission != first_mission) {
                done = true;
                return false;
            }
            add(s, "ms", run.virtual_ms() - start_ms);
            campaign_fields(s, *campaign_in_play);
            where = "mission " + std::to_string(profile.mission) + ", tick " + std::to_string(campaign_in_play->tick);
            return true;
        };
        run.after_frame = [this]() {
            presents_since_credits++;
            if (picture_rule)
                picture_rule();
            // Back in the main menu, or the next mission: the run is over.
            return !done && (campaign_in_play || !in_campaign);
        };
        run.platform.pilot = [this, piloted]() {
            return piloted && campaign_in_play ? static_cast<int>(pilot_controls(*campaign_in_play)) : 0;
        };
        run.platform.menus = [this](long now) { return between_missions.at(now); };
        run.platform.on_event = [this](const platform_event &e) {
            const campaign_state *c = campaign_in_play;
            if (e.text == "rest 1000" && c && !c->boss_active && c->enemy_count == 0 && c->tick > 10000) {
                between_missions.start = e.time_ms;
                between_missions.script = after_a_won_mission();
                wins++;
                if (profile.mission == 1 && profile.difficulty == 1)
                    run.picture("mission-won");
            }
            if (e.text == "play_midi " + std::to_string(MUS_CREDITS) + " loop") {
                credits_shown++;
                presents_since_credits = 0;
            }
            if (e.text == "rest 2000" && c) {
                // "GAME OVER": any button leads out.
                lost = true;
                if (profile.difficulty == 3)
                    run.picture("game-over");
                between_missions.start = e.time_ms;
                between_missions.script = input_script().idle(2100).tap(BTN_B, 100);
            }
        };
    }

    recorded_run run;
    timeline between_missions;
    std::function<void()> picture_rule;
    long start_ms = -1;
    bool in_campaign = false, done = false, lost = false;
    int first_mission = 0;
    int wins = 0;
    int credits_shown = 0;
    long presents_since_credits = 0;
};

struct mission_case {
    int mission, difficulty;
};

std::string mission_case_name(const mission_case &c)
{
    return (c.mission == 4 ? std::string("boss") : "mission-" + std::to_string(c.mission)) + "-" +
           DIFFICULTY_NAMES[c.difficulty - 1];
}

void PrintTo(const mission_case &c, std::ostream *out)
{
    *out << mission_case_name(c);
}

class mission_records : public ::testing::TestWithParam<mission_case> {};

// The pilot wins the mission from a slot file that holds it; the record runs
// from the SLOT menu through the mission, "MISSION ERFOLGREICH", the shop and
// the save message (after the boss also the real credits).
TEST_P(mission_records, the_mission_won_by_the_pilot_matches_its_reference)
{
    const mission_case c = GetParam();
    campaign_run r(mission_case_name(c), 0, true);
    write_slot_1(*r.run.folder(), c.mission, c.difficulty);
    std::vector<std::string> wanted;
    // A mission frame on each difficulty: the status line and the health bar.
    // On "Leicht" also the SLOT menu, "MISSION ERFOLGREICH", the shop and the
    // real credits; on "Schwer" the boss with its strength bar.
    const bool first_leicht = c.mission == 1 && c.difficulty == 1;
    if (c.mission == 1)
        wanted.push_back("mission");
    if (first_leicht)
        wanted.insert(wanted.end(), {"slot-menu", "mission-won", "shop"});
    if (c.mission == 4 && c.difficulty == 1)
        wanted.push_back("credits");
    if (c.mission == 4 && c.difficulty == 3)
        wanted.push_back("boss");
    r.picture_rule = [&]() {
        const campaign_state *s = campaign_in_play;
        if (!s)
            return;
        if (first_leicht && r.run.frames_recorded() == 2)
            r.run.picture("slot-menu");
        if (c.mission == 1 && profile.mission == 1 && s->tick == 5000)
            r.run.picture("mission");
        if (first_leicht && r.wins == 1 && r.run.virtual_ms() >= r.between_missions.start + SHOP_PICTURE_MS)
            r.run.picture("shop");
        if (c.mission == 4 && c.difficulty == 1 && r.credits_shown == 2 && r.presents_since_credits == 450)
            r.run.picture("credits");
        if (c.mission == 4 && c.difficulty == 3 && s->boss_active && s->boss_y == 0 && s->boss_hp == 300)
            r.run.picture("boss");
    };
    r.run.run();
    EXPECT_EQ(r.wins, 1);
    EXPECT_FALSE(r.lost);
    if (c.mission == 4) {
        EXPECT_EQ(r.credits_shown, 2);
    }
    expect_run_matches(r.run, wanted);
}

INSTANTIATE_TEST_SUITE_P(records, mission_records,
                         ::testing::Values(mission_case{1, 1}, mission_case{1, 2}, mission_case{1, 3},
                                           mission_case{2, 1}, mission_case{2, 2}, mission_case{2, 3},
                                           mission_case{3, 1}, mission_case{3, 2}, mission_case{3, 3},
                                           mission_case{4, 1}, mission_case{4, 2}, mission_case{4, 3}),
                         [](const ::testing::TestParamInfo<mission_case> &i) {
                             std::string n = mission_case_name(i.param);
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

class lost_records : public ::testing::TestWithParam<int> {};

// A new game in which the ship only sweeps from side to side with B held
// all the time (one shot in flight at a time): shots, seekers and fallers hit
// it until it is lost in mission 1, "GAME OVER", and a button leads back to
// the main menu.
TEST_P(lost_records, a_mission_lost_matches_its_reference)
{
    const int difficulty = GetParam();
    campaign_run r(std::string("mission-lost-") + DIFFICULTY_NAMES[difficulty - 1], difficulty, false);
    r.run.platform.pilot = []() {
        const bool right = campaign_in_play && (campaign_in_play->tick / 250) % 2;
        return static_cast<int>((right ? PAD_RIGHT : PAD_LEFT) | BTN_B);
    };
    r.run.run();
    EXPECT_TRUE(r.lost);
    EXPECT_EQ(r.wins, 0);
    expect_run_matches(r.run, difficulty == 3 ? std::vector<std::string>{"game-over"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(records, lost_records, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int> &i) { return DIFFICULTY_NAMES[i.param - 1]; });

// --- the duel

void duel_fields(record_state &s)
{
    add(s, "wins1", duel.wins[0]);
    add(s, "wins2", duel.wins[1]);
    for (int p = 0; p < 2; p++) {
        const duel_ship &ship = duel.ships[p];
        const std::string n = "s" + std::to_string(p + 1) + ".";
        s.push_back({n + "x", ship.x});
        s.push_back({n + "y", ship.y});
        s.push_back({n + "facing", ship.facing});
        s.push_back({n + "moving", ship.moving});
        s.push_back({n + "engine", ship.engine_sound_on});
        s.push_back({n + "health", ship.health});
        s.push_back({n + "shot", ship.shot_direction});
        s.push_back({n + "shot_x", ship.shot_x});
        s.push_back({n + "shot_y", ship.shot_y});
        s.push_back({n + "destroyed", ship.destroyed});
        s.push_back({n + "shield", duel.shield_active[p].get()});
        s.push_back({n + "shield_energy", duel.shield_energy[p].get()});
        s.push_back({n + "laser_energy", duel.laser_energy[p].get()});
        s.push_back({n + "laser", duel.laser_direction[p]});
        s.push_back({n + "firepower", duel_player[p].firepower});
        s.push_back({n + "defence", duel_player[p].defence});
    }
}

struct duel_case {
    const char *name;
    int arena;
    int mode;  // 2 "Normal", 3 "Techno"
};

void PrintTo(const duel_case &c, std::ostream *out)
{
    *out << c.name;
}

class duel_records : public ::testing::TestWithParam<duel_case> {};

TEST_P(duel_records, a_match_flown_to_five_wins_matches_its_reference)
{
    const duel_case c = GetParam();
    // "Mehrspieler", the arena in "LEVELS", the mode in "SPIELMODUS".
    input_script script = through_title().idle(100).tap(PAD_DOWN, 100).tap(BTN_B, 100).idle(200);
    for (int i = 1; i < c.arena; i++)
        script.tap(PAD_DOWN, 100);
    script.tap(BTN_B, 100).idle(200);
    for (int i = 1; i < c.mode; i++)
        script.tap(PAD_DOWN, 100);
    script.tap(BTN_B, 100).idle(FOREVER_MS);

    recorded_run run(c.name, script, 10, "none");
    run.platform.time_limit_ms = 4L * 60 * 60 * 1000;
    duel_pilot pilots[2] = {duel_pilot(2u * c.arena + 1, c.mode == 3), duel_pilot(2u * c.arena + 2, c.mode == 3)};
    bool fighting = false, started = false, over = false;
    long start_ms = 0, fight_frames = 0;
    int lasers = 0, fights = 0;
    bool shield_seen = false;
    bool held_keys[2][2] = {{false, false}, {false, false}};  // [player][shield, laser]
    palette_picture last_present;
    run.platform.on_event = [&](const platform_event &e) {
        if (e.text == "install_int 1000") {
            fighting = true;
            fights++;
            if (!started)
                start_ms = e.time_ms;
            started = true;
        } else if (e.text == "stop_midi") {
            fighting = false;
        } else if (e.text == "remove_int" && started) {
            over = true;
        } else if (e.text == "rest 1000" && !fighting) {
            // After an explosion, then after the tally: the last before the winner is the tally.
            last_present = capture_screen();
        } else if (e.text == "rest 3000" && c.mode == 3) {
            run.picture("winner");
            run.keep("tally", last_present);
        } else if (e.text == "play_sample " + std::to_string(SND_LASER) + " 255 127 1000 once") {
            lasers++;
        }
    };
    run.platform.pilot = [&]() {
        unsigned controls = 0;
        for (int p = 0; p < 2; p++)
            controls |= pilots[p].controls(p, held_keys[p][0], held_keys[p][1]);
        return static_cast<int>(controls);
    };
    run.platform.keys = [&](int key) {
        for (int p = 0; p < 2; p++)
            if ((key == DUEL_SHIELD_KEYS[p] && held_keys[p][0]) || (key == DUEL_LASER_KEYS[p] && held_keys[p][1]))
                return true;
        return false;
    };
    run.take = [&](record_state &s, std::string &where) {
        if (!started || over)
            return false;
        add(s, "ms", run.virtual_ms() - start_ms);
        duel_fields(s);
        where = "fight " + std::to_string(fights) + ", " + std::to_string(duel.wins[0]) + ":" + std::to_string(duel.wins[1]);
        return true;
    };
    run.after_frame = [&]() {
        if (fighting) {
            fight_frames++;
            shield_seen = shield_seen || duel.shield_active[0].get() || duel.shield_active[1].get();
            if (c.mode == 3 && fights == 1 && fight_frames == 1200)
                run.picture("fight");
        }
        return !over;
    };
    run.run();
    EXPECT_GE(fights, 5);
    EXPECT_TRUE(duel.wins[0] == 5 || duel.wins[1] == 5) << duel.wins[0] << ":" << duel.wins[1];
    std::vector<std::string> wanted;
    if (c.mode == 3) {
        wanted = {"winner", "tally"};
        EXPECT_GT(lasers, 0) << "no laser was fired";
        EXPECT_TRUE(shield_seen) << "no shield was raised";
        wanted.push_back("fight");
    }
    expect_run_matches(run, wanted);
}

INSTANTIATE_TEST_SUITE_P(records, duel_records,
                         ::testing::Values(duel_case{"duel-normal-arena-1", 1, 2}, duel_case{"duel-normal-arena-2", 2, 2},
                                           duel_case{"duel-normal-arena-3", 3, 2}, duel_case{"duel-techno", 2, 3}),
                         [](const ::testing::TestParamInfo<duel_case> &i) {
                             std::string n = i.param.name;
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

} // namespace
