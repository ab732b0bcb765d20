// Missions 4 and 5 through the real program, headless: a slot that holds
// mission 4 plays the false ending, the pilot beats the boss, the laser is
// unlocked and saved, the real credits follow and the main menu is back; a
// slot that holds mission 5 shows the credits at once and goes back.

#include "campaign/campaign.h"
#include "campaign_pilot.h"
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

// Score 1234, next mission 4, firepower 12, defence 60, "Leicht", the shield unlocked.
const bytes SLOT_MISSION_4 = {0xD2, 0x04, 0, 0, 4, 0, 0, 0, 12, 0, 60, 0, 1, 0, 1, 0, 0, 0};

void write_slot(const scratch_folder &folder, const bytes &b)
{
    std::ofstream out(folder.path() + "/slot1.dat", std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

bytes slot(const scratch_folder &folder)
{
    std::string s = folder.read("slot1.dat");
    return bytes(s.begin(), s.end());
}

std::string midi(int index)
{
    return "play_midi " + std::to_string(index) + " loop";
}

const std::string DRONE = "play_sample " + std::to_string(SND_GAME_LOOP) + " 255 127 1000 loop";
const char JOKE[] = "Uuuups! Wir haben den Endgegner vergessen!";
const char LASER_LINE[] = "Im Multiplay-Modus ist jetzt die Waffe 'Laser' verfuegbar!";

struct centred_text {
    FONT *f;
    const char *text;
    int y, colour;
};

// Pixels of the frame that differ from a blank back buffer with these texts centred on it.
int differs_from_blank_with(const pixels &frame, const std::vector<centred_text> &texts)
{
    BITMAP *picture = create_bitmap(320, 200);
    clear_bitmap(picture);
    for (const centred_text &t : texts)
        textout_centre_ex(picture, t.f, t.text, 160, t.y, t.colour, -1);
    int differing = differing_pixels(picture, frame);
    destroy_bitmap(picture);
    return differing;
}

const std::string DRONE_STOP = "stop_sample " + std::to_string(SND_GAME_LOOP);

// Through the title, "Einzelspieler", B on "Slot 1", then nothing held.
input_script into_slot_1()
{
    return through_title().tap(BTN_B).idle(100).tap(BTN_B).idle(100);
}

// Controls held from `since` on, by virtual time: each step until its time.
struct timed_step {
    long until;
    unsigned controls;
};
int controls_at(long t, const std::vector<timed_step> &steps)
{
    for (const timed_step &s : steps)
        if (t < s.until)
            return static_cast<int>(s.controls);
    return 0;
}

class slot_run {
public:
    explicit slot_run(input_script script) : game(std::move(script)) {}
    int index(const std::string &text, int from = 0) const
    {
        const auto &e = game.platform.events();
        for (int i = from; i < static_cast<int>(e.size()); i++)
            if (e[i].text == text)
                return i;
        return -1;
    }
    int count(const std::string &text, int from = 0, int to = -1) const
    {
        const auto &e = game.platform.events();
        int n = 0;
        for (int i = from; i < (to < 0 ? static_cast<int>(e.size()) : to); i++)
            n += e[i].text == text;
        return n;
    }

    // The last frame presented: the screen keeps it until the next.
    static pixels last() { return pixels(screen, 0, 20, 320, 200); }

    piloted_game game;
};

} // namespace

// L held to run the false ending at full speed, and still held through the
// joke, is not the quit button once the boss fight begins: the fight waits
// for it to be let go and then goes on.
TEST(boss_flow, l_held_through_the_false_ending_does_not_leave_the_boss_fight)
{
    slot_run r(into_slot_1().hold(BTN_L, 4000).idle(1000000));
    write_slot(r.game.folder, SLOT_MISSION_4);
    bool fighting = false, left = false;
    int boss_frames = 0;
    r.game.platform.on_event = [&](const platform_event &e) {
        if (e.text == DRONE)
            fighting = true;
        if (fighting && e.text == midi(MUS_MENU))
            left = true;
    };
    r.game.platform.on_frame = [&](BITMAP *) {
        if (fighting && campaign_in_play && campaign_in_play->boss_active)
            boss_frames++;
        return boss_frames < 100 && !left;
    };
    ASSERT_EQ(r.game.run(), 0);
    EXPECT_FALSE(left) << "the campaign was left as the boss fight began";
    EXPECT_EQ(boss_frames, 100);
}

TEST(boss_flow, mission_4_plays_the_false_ending_the_boss_the_save_with_the_laser_and_the_real_credits)
{
    slot_run r(into_slot_1().idle(1000000));
    write_slot(r.game.folder, SLOT_MISSION_4);
    enum { MENUS, FIGHT, WON, CREDITS, MAIN_MENU } phase = MENUS;
    long phase_at = 0;
    // Pixels of the joke's screen and of the saved message that differ from what they should be.
    int joke_differs = -1, saved_differs = -1;
    bytes saved_file;
    r.game.platform.on_event = [&](const platform_event &e) {
        if (e.text == "rest 3000")
            joke_differs = differs_from_blank_with(slot_run::last(), {{message_font(), JOKE, 90, 4}});
        if (phase == MENUS && e.text == DRONE)
            phase = FIGHT;
        // The wreck's second comes while the boss is still in play; "MISSION ERFOLGREICH"'s after.
        if (phase == FIGHT && e.text == "rest 1000" && campaign_in_play && !campaign_in_play->boss_active) {
            phase = WON;
            phase_at = e.time_ms;
        }
        if (phase == CREDITS && e.text == midi(MUS_MENU)) {
            phase = MAIN_MENU;
            phase_at = e.time_ms;
        }
    };
    r.game.platform.controller = [&]() -> int {
        long t = r.game.platform.now() - phase_at;
        switch (phase) {
        case FIGHT:
            return static_cast<int>(pilot_controls(*campaign_in_play));
        case WON:
            // After "MISSION ERFOLGREICH": down twice to "Ende" in the shop, B;
            // then the saved message waits for a button.
            if (t >= 1600 && saved_differs < 0) {
                saved_differs = differs_from_blank_with(
                    slot_run::last(), {{menu_font(), "Spiel wurde gespeichert", 80, 1}, {message_font(), LASER_LINE, 120, 4}});
                saved_file = slot(r.game.folder);
            }
            if (t >= 1800)
                phase = CREDITS;
            return controls_at(t, {{1100, 0}, {1150, PAD_DOWN}, {1250, 0}, {1300, PAD_DOWN}, {1400, 0},
                                   {1450, BTN_B}, {1600, 0}, {1700, BTN_B}});
        case MAIN_MENU:
            // Up to "Ende", B.
            return controls_at(t, {{100, 0}, {150, PAD_UP}, {250, 0}, {300, BTN_B}});
        default:
            return -1;
        }
    };
    ASSERT_EQ(r.game.run(), 0);
    ASSERT_GE(phase, WON) << "the boss was not beaten";
    ASSERT_EQ(phase, MAIN_MENU) << "not back in the main menu";

    // The false ending: the mission music, then the engine stops, the
    // credits music, the joke with the jingle, and only then the engine for the fight.
    const int mission_music = r.index(midi(MUS_MISSION));
    const int drone_stop = r.index(DRONE_STOP, mission_music);
    const int credits = r.index(midi(MUS_CREDITS), drone_stop);
    const int credits_end = r.index("stop_midi", credits);
    const int volume = r.index("set_volume 150 255", credits_end);
    const int jingle = r.index(midi(MUS_JINGLE), volume);
    const int fight = r.index(DRONE, jingle);
    ASSERT_TRUE(mission_music >= 0 && drone_stop > 0 && credits > 0 && credits_end > 0 && volume > 0 && jingle > 0 &&
                fight > 0);
    EXPECT_EQ(r.count("rest 30", credits, credits_end), 1101);
    EXPECT_EQ(volume + 1, jingle);
    EXPECT_EQ(joke_differs, 0);

    // The jingle plays through the whole fight: no other music until the real ending's.
    const int next_mission = r.index(midi(MUS_MISSION), fight);
    ASSERT_GT(next_mission, fight);
    for (int i = fight; i < next_mission; i++) {
        const std::string &t = r.game.platform.events()[i].text;
        EXPECT_TRUE(t.rfind("play_midi", 0) != 0 && t != "stop_midi") << t;
    }

    // Saved with the laser and the next mission, 6000 points more; said so.
    bytes expected_file = SLOT_MISSION_4;
    const int32_t score = 1234 + 6000;
    for (int i = 0; i < 4; i++)
        expected_file[i] = static_cast<unsigned char>(score >> (8 * i));
    expected_file[4] = 5;
    expected_file[16] = 1;
    EXPECT_EQ(saved_differs, 0);
    EXPECT_EQ(saved_file, expected_file);
    EXPECT_EQ(slot(r.game.folder), expected_file);

    // Then the real credits, and back to the main menu without the engine.
    const int real_credits = r.index(midi(MUS_CREDITS), next_mission);
    ASSERT_GT(real_credits, 0);
    const int real_end = r.index("stop_midi", real_credits);
    EXPECT_EQ(r.count("rest 30", real_credits, real_end), 1101);
    EXPECT_EQ(r.index(midi(MUS_JINGLE), real_credits), -1);
    EXPECT_GT(r.index(midi(MUS_MENU), real_end), real_end);
    EXPECT_EQ(r.index(DRONE, real_credits), -1);
}

TEST(boss_flow, mission_5_shows_the_credits_at_once_and_goes_back_to_the_main_menu)
{
    bytes file = SLOT_MISSION_4;
    file[4] = 5;
    file[16] = 1;
    // The credits take 1101 x 30 ms; then "Ende" from the main menu.
    input_script script = into_slot_1().idle(34000).tap(PAD_UP).tap(BTN_B).idle(500);
    slot_run r(script);
    write_slot(r.game.folder, file);
    std::vector<int> cycling_at_menu;
    r.game.platform.on_event = [&](const platform_event &e) {
        if (e.text == midi(MUS_MENU))
            cycling_at_menu.push_back(presentation.palette_cycling);
    };
    ASSERT_EQ(r.game.run(), 0);
    const auto &events = r.game.platform.events();
    // Left by "Ende", not because the script ran out.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().text, "run_launcher /usr/gp2x/gp2xmenu");
    EXPECT_LT(events.back().time_ms, script.length() - 50);

    const int credits = r.index(midi(MUS_CREDITS));
    ASSERT_GT(credits, 0);
    const int credits_end = r.index("stop_midi", credits);
    ASSERT_GT(credits_end, credits);
    EXPECT_EQ(r.count("rest 30", credits, credits_end), 1101);
    // Straight back to the main menu: no joke, no engine, no mission; cycling off.
    EXPECT_GT(r.index(midi(MUS_MENU), credits_end), credits_end);
    EXPECT_EQ(r.count(DRONE), 0);
    EXPECT_EQ(r.count(midi(MUS_JINGLE)), 0);
    // The title's music, the first main menu, the one after the credits.
    EXPECT_EQ(cycling_at_menu, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(slot(r.game.folder), file);
}
