// What the soak knows of the game: the screens it recognises, the rules it
// checks at every frame and the ways it starts a run.

#include "soak.h"

#include "campaign/campaign.h"
#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "profile/shop.h"
#include "shell/assets.h"
#include "shell/datafile_check.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace {

// The back buffer's place on the handheld screen.
constexpr int BUFFER_TOP = 20;

// A heading in the menu font: the frame shows it when every pixel of its box
// is the heading colour exactly where the text has ink (pixels in `skip`, a
// part another text wipes, are not looked at).
struct heading {
    const char *text;
    int x, y;         // top-left corner in the back buffer; x < 0: centred on 160
    int skip_right;   // pixels left of this x and ...
    int skip_below;   // ... above this y belong to another text
    std::vector<std::pair<short, short>> ink, paper;   // from the font, on first use

    bool shown(BITMAP *frame)
    {
        if (ink.empty())
            learn();
        for (const auto &p : ink)
            if (frame->line[p.second][p.first] != MENU_HEADING)
                return false;
        for (const auto &p : paper)
            if (frame->line[p.second][p.first] == MENU_HEADING)
                return false;
        return true;
    }

    void learn()
    {
        FONT *f = menu_font();
        BITMAP *text_alone = create_bitmap(text_length(f, text), text_height(f));
        clear_to_color(text_alone, 0);
        textout_ex(text_alone, f, text, 0, 0, 1, -1);
        int left = x >= 0 ? x : 160 - text_alone->w / 2;
        for (int j = 0; j < text_alone->h; j++)
            for (int i = 0; i < text_alone->w; i++) {
                if (left + i < skip_right && y + j < skip_below)
                    continue;
                std::pair<short, short> at(static_cast<short>(left + i), static_cast<short>(BUFFER_TOP + y + j));
                (getpixel(text_alone, i, j) ? ink : paper).push_back(at);
            }
        destroy_bitmap(text_alone);
    }
};

heading main_menu{"AUSWAHL", 110, 5, 0, 0, {}, {}};
heading arena_menu{"LEVELS", 110, 5, 0, 0, {}, {}};
heading mode_menu{"SPIELMODUS", 110, 5, 0, 0, {}, {}};
heading new_game_menu{"NEUES SPIEL", -1, 5, 0, 0, {}, {}};
heading slot_menu{"SLOT", 110, 5, 0, 0, {}, {}};
heading duel_slots_1{"SPIELER 1", 110, 5, 0, 0, {}, {}};
heading duel_slots_2{"SPIELER 2", 110, 5, 0, 0, {}, {}};
heading duel_editor_1{"Benutzer 1", 110, 5, 0, 0, {}, {}};
heading duel_editor_2{"Benutzer 2", 110, 5, 0, 0, {}, {}};
heading mission_won{"MISSION ERFOLGREICH", -1, 80, 0, 0, {}, {}};
heading game_over{"GAME OVER", 120, 90, 0, 0, {}, {}};
// The score's twelve blanks (8x8 from (0, 5)) wipe the heading's top left.
heading shop_menu{"MULTIPLAY-WAFFEN KAUFEN", -1, 10, 12 * 8, 5 + 8, {}, {}};

// The datafile's picture `index` fills the back buffer from (left, top) on
// (every 7th pixel looked at).
bool picture_shown(BITMAP *frame, int index, int left = 0, int top = 0)
{
    BITMAP *picture = static_cast<BITMAP *>(game_data[index].dat);
    for (int y = 0; y < picture->h; y += 7)
        for (int x = y % 7; x < picture->w; x += 7)
            if (frame->line[BUFFER_TOP + top + y][left + x] != picture->line[y][x])
                return false;
    return true;
}

// The won fights' tokens after a fight: the first player's first token at
// (0, 30), the second player's at (0, 120).
bool duel_tally_shown(BITMAP *frame)
{
    if (soak_music != -1 || (duel.wins[0] < 1 && duel.wins[1] < 1))
        return false;
    return (duel.wins[0] < 1 || picture_shown(frame, SPR_WIN_TOKEN_1, 0, 30)) &&
           (duel.wins[1] < 1 || picture_shown(frame, SPR_WIN_TOKEN_2, 0, 120));
}

const std::vector<soak_screen> SCREENS = {
    {"title", [](BITMAP *f) { return picture_shown(f, BMP_TITLE); }},
    {"main menu", [](BITMAP *f) { return main_menu.shown(f); }},
    {"arena menu", [](BITMAP *f) { return arena_menu.shown(f); }},
    {"mode menu", [](BITMAP *f) { return mode_menu.shown(f); }},
    {"new game", [](BITMAP *f) { return new_game_menu.shown(f); }},
    {"shop", [](BITMAP *f) { return shop_menu.shown(f); }},
    {"slot menu", [](BITMAP *f) { return slot_menu.shown(f); }},
    {"duel slots 1", [](BITMAP *f) { return duel_slots_1.shown(f); }},
    {"duel slots 2", [](BITMAP *f) { return duel_slots_2.shown(f); }},
    {"duel editor", [](BITMAP *f) { return duel_editor_1.shown(f) || duel_editor_2.shown(f); }},
    {"mission won", [](BITMAP *f) { return mission_won.shown(f); }},
    {"GAME OVER", [](BITMAP *f) { return game_over.shown(f); }},
    // The false ending's and the real credits' frames (their music plays).
    {"credits", [](BITMAP *) { return soak_music == MUS_CREDITS; }},
    {"duel winner",
     [](BITMAP *f) { return picture_shown(f, BMP_DUEL_WINNER_1) || picture_shown(f, BMP_DUEL_WINNER_2); }},
    {"duel tally", duel_tally_shown},
    // A fight's frames: the duel music plays from the arena's first frame to
    // the last hit (a fight left with B, X, Y and A goes to the main menu).
    {"duel fight", [](BITMAP *) { return soak_music == MUS_DUEL; }},
    {"boss", [](BITMAP *) { return campaign_in_play && campaign_in_play->tick >= 1 && campaign_in_play->boss_active; }},
    // Any other frame while a mission runs (after the screens above, which a
    // campaign run also shows).
    {"mission", [](BITMAP *) { return campaign_in_play && campaign_in_play->tick >= 1; }},
};

std::string slot_name(int slot, const char *suffix = "")
{
    return "slot" + std::to_string(slot) + ".dat" + suffix;
}

// Size of a file, -1 when there is none.
long file_size(const std::string &name)
{
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The slot files are looked at every few frames: a save is never shorter than that.
constexpr long SLOT_CHECK_EVERY = 8;

std::string slot_files_whole(long frame)
{
    if (frame % SLOT_CHECK_EVERY != 0)
        return "";
    for (int slot = 1; slot <= SLOT_COUNT; slot++) {
        long size = file_size(slot_name(slot));
        if (size != -1 && size != SLOT_FILE_SIZE)
            return slot_name(slot) + " is " + std::to_string(size) + " bytes";
        if (file_size(slot_name(slot, ".tmp")) != -1)
            return slot_name(slot, ".tmp") + " stayed behind after a save";
    }
    return "";
}

std::string menu_cursor_on_an_item(long)
{
    // The longest menu ("SPIELMODUS") has five items; 0 before the first menu.
    if (menu_choice < 0 || menu_choice > 5)
        return "menu_choice is " + std::to_string(menu_choice);
    return "";
}

std::string profile_in_range(long)
{
    if (profile.difficulty < 0 || profile.difficulty > 3)
        return "difficulty " + std::to_string(profile.difficulty);
    if (profile.score < 0)
        return "score " + std::to_string(profile.score);
    if (profile.firepower < 0 || profile.defence < 0)
        return "firepower " + std::to_string(profile.firepower) + ", defence " + std::to_string(profile.defence);
    if (current_slot < 1 || current_slot > SLOT_COUNT)
        return "current_slot " + std::to_string(current_slot);
    return "";
}

// The ship, the enemies and the explosion while a mission runs.
std::string mission_in_range(long)
{
    const campaign_state *s = campaign_in_play;
    if (!s || s->tick < 1)
        return "";
    if (s->enemy_count < 0 || s->enemy_count > MAX_ENEMIES)
        return std::to_string(s->enemy_count) + " enemies";
    if (s->ship_x < 0 || s->ship_x > 305 || s->ship_y != 180)
        return "the ship at " + std::to_string(s->ship_x) + ", " + std::to_string(s->ship_y);
    // 50 at the start; a lost ship is set to 200, so that the hits that go
    // on during its explosion cannot lose it again.
    if (s->health > (s->ship_destroyed ? 200 : 50))
        return "health " + std::to_string(s->health);
    if (s->explosion_frame < 0 || s->explosion_frame > 35)
        return "explosion step " + std::to_string(s->explosion_frame);
    if (s->scroll_row < 1 || s->scroll_row > 200)
        return "background row " + std::to_string(s->scroll_row);
    return "";
}

// The boss's attack while it is in play.
std::string boss_in_range(long)
{
    const campaign_state *s = campaign_in_play;
    if (!s || s->tick < 1 || !s->boss_active)
        return "";
    if (s->boss_state < BOSS_IDLE || s->boss_state > BOSS_FAN_FALLING)
        return "boss state " + std::to_string(s->boss_state);
    return "";
}

// Both ships while a fight runs (the duel music plays): inside the arena's
// wrap-around bounds, the shots in flight inside theirs, health at most the
// player's defence and below 1 only on a destroyed ship: a laser sets 0, and
// one shot of the other player may still land in the same frame.
std::string duel_ships_in_range(long)
{
    if (soak_music != MUS_DUEL)
        return "";
    for (int p = 0; p < 2; p++) {
        const duel_ship &ship = duel.ships[p];
        const std::string who = "ship " + std::to_string(p + 1) + " ";
        if (ship.x < -5 || ship.x > 315 || ship.y < -5 || ship.y > 195)
            return who + "at " + std::to_string(ship.x) + ", " + std::to_string(ship.y);
        if (ship.shot_direction < 0 || ship.shot_direction > 4)
            return who + "shot direction " + std::to_string(ship.shot_direction);
        if (ship.shot_direction != 0 &&
            (ship.shot_x < -5 || ship.shot_x > 320 || ship.shot_y < -5 || ship.shot_y > 200))
            return who + "shot at " + std::to_string(ship.shot_x) + ", " + std::to_string(ship.shot_y);
        const int lowest = ship.destroyed ? -duel_player[1 - p].firepower : 1;
        if (ship.health > duel_player[p].defence || ship.health < lowest)
            return who + "health " + std::to_string(ship.health) + " (defence " +
                   std::to_string(duel_player[p].defence) + (ship.destroyed ? ", destroyed)" : ")");
    }
    return "";
}

// The weapons' charges (shared with the energy tick on the timer thread) and the match's wins.
std::string duel_counts_in_range(long)
{
    for (int p = 0; p < 2; p++) {
        const int shield = duel.shield_energy[p].get(), laser = duel.laser_energy[p].get(), on = duel.shield_active[p].get();
        if (shield < 0 || shield > FULL_ENERGY || laser < 0 || laser > FULL_ENERGY || on < 0 || on > 1)
            return "player " + std::to_string(p + 1) + " shield energy " + std::to_string(shield) +
                   ", laser energy " + std::to_string(laser) + ", shield on " + std::to_string(on);
        if (duel.wins[p] < 0 || duel.wins[p] > 5)
            return "player " + std::to_string(p + 1) + " has " + std::to_string(duel.wins[p]) + " wins";
    }
    return "";
}

const std::vector<soak_rule> RULES = {
    {"slot files are 18 bytes and no temporary file stays", slot_files_whole},
    {"the menu cursor is on an item", menu_cursor_on_an_item},
    {"the profile is in range", profile_in_range},
    {"a mission's ship, enemies and explosion are in range", mission_in_range},
    {"the boss's attack is one of its states", boss_in_range},
    {"the duel's ships, shots and healths are in range", duel_ships_in_range},
    {"the duel's energies and wins are in range", duel_counts_in_range},
};

// The whole program, from start-up until "Ende" or the run's time is up.
void from_start_up(std::mt19937 &)
{
    veltrano_main();
}

// "NEUES SPIEL" and the shop, entered straight, over and over, with points to
// spend: the shop through the menus needs a won mission, which random input
// seldom manages. The library, data and back buffer as start-up leaves them.
void new_game_and_shop(std::mt19937 &random)
{
    if (!platform().start_library() || !platform().open_screen())
        throw std::runtime_error("the headless library did not start");
    const char *fault = nullptr;
    game_data = load_game_data("veltrano.dat", &fault);
    if (!game_data)
        throw std::runtime_error(fault);
    back_buffer = create_bitmap(320, 200);
    text_mode(-1);
    try {
        for (;;) {
            current_slot = static_cast<int16_t>(1 + random() % 3);
            new_game();
            // As if missions were won: points to spend and the shop to spend them in.
            profile.mission = static_cast<int32_t>(1 + random() % 5);
            profile.score = static_cast<int32_t>(random() % 20000);
            shop_and_save();
        }
    } catch (const game_left &) {
        // The run's time is up.
    }
    destroy_bitmap(back_buffer);
    back_buffer = nullptr;
    unload_datafile(game_data);
    game_data = nullptr;
    platform().stop_library();
}

// Steering: presses that lead through start-up and the menus to a chosen
// item, released every other 80 ms so that each push counts once.
constexpr long PRESS_MS = 80;

unsigned pulse(unsigned controls, long now_ms)
{
    return (now_ms / PRESS_MS) % 2 == 0 ? controls : 0;
}

// Down until the cursor is on `item`, then B.
unsigned to_item(int item, long now_ms)
{
    return pulse(menu_choice == item ? BTN_B : PAD_DOWN, now_ms);
}

bool is(const char *screen, const char *name)
{
    return std::strcmp(screen, name) == 0;
}

// Choices of the steered run now going, drawn at its start.
int steered_slot = 4;                 // the campaign's slot: 4 (the boss) or 5 (the credits)
int steered_arena = 1;                // the duel's arena, 1..3
int steered_mode = 1;                 // "Sudden Death", "Normal", "Techno", "Laden", "Benutzer"
int steered_duel_slots[2] = {4, 5};   // "Laden": the slots of the two players (both files are kept)

// A menu a steered run goes through and the item it takes there.
struct menu_step {
    const char *screen;
    int item;
};

// Through start-up (B on the title and the frames before it) and the menus
// of `steps`; false on any other screen.
bool through_menus(const char *screen, long now_ms, std::initializer_list<menu_step> steps, unsigned &controls)
{
    if (is(screen, "title") || is(screen, "other")) {
        controls = pulse(BTN_B, now_ms);
        return true;
    }
    for (const menu_step &step : steps)
        if (is(screen, step.screen)) {
            controls = to_item(step.item, now_ms);
            return true;
        }
    return false;
}

// "Einzelspieler" on slot 4 or 5: the false ending and the boss, or the real credits.
unsigned steer_to_late_missions(const char *screen, long now_ms, unsigned random_controls)
{
    unsigned controls;
    if (through_menus(screen, now_ms, {{"main menu", 1}, {"slot menu", steered_slot}}, controls))
        return controls;
    // R and L would leave the boss fight at once: it goes on until it is lost,
    // won or the run's time is up. L also runs the credits fast, and the
    // fight's first frame reads the buttons the credits polled last.
    if (is(screen, "boss") || is(screen, "mission") || is(screen, "credits"))
        return random_controls & ~(BTN_R | BTN_L);
    return random_controls;
}

// Half of the fight time the first player hunts the second: lines up with it
// and fires (L) along the line, while the second flies by chance (its
// controls Y, X, A, B and R) without the four together that end the fight.
// The other half both fly by chance, so fights are also left.
constexpr long HUNT_MS = 2000;

unsigned hunt(long now_ms, unsigned random_controls)
{
    if ((now_ms / HUNT_MS) % 2 == 1)
        return random_controls;
    const unsigned QUIT = BTN_B | BTN_X | BTN_Y | BTN_A;
    unsigned second = random_controls & (QUIT | BTN_R);
    if ((second & QUIT) == QUIT)
        second &= ~BTN_A;
    const int dx = duel.ships[1].x - duel.ships[0].x, dy = duel.ships[1].y - duel.ships[0].y;
    const unsigned toward_x = dx > 0 ? PAD_RIGHT : PAD_LEFT, toward_y = dy > 0 ? PAD_DOWN : PAD_UP;
    unsigned first;
    if (std::abs(dy) <= 4)
        first = toward_x | BTN_L;
    else if (std::abs(dx) <= 4)
        first = toward_y | BTN_L;
    else
        first = std::abs(dx) < std::abs(dy) ? toward_x : toward_y;
    return first | second;
}

// "Mehrspieler" in the mode of the run; the editor by chance, the fights by hunting.
unsigned steer_to_duel(const char *screen, long now_ms, unsigned random_controls)
{
    unsigned controls;
    if (through_menus(screen, now_ms,
                      {{"main menu", 2},
                       {"arena menu", steered_arena},
                       {"mode menu", steered_mode},
                       {"duel slots 1", steered_duel_slots[0]},
                       {"duel slots 2", steered_duel_slots[1]}},
                      controls))
        return controls;
    if (is(screen, "duel fight"))
        return hunt(now_ms, random_controls);
    return random_controls;
}

void late_missions(std::mt19937 &random)
{
    steered_slot = 4 + static_cast<int>(random() % 2);
    veltrano_main();
}

void duel(std::mt19937 &random)
{
    steered_arena = 1 + static_cast<int>(random() % 3);
    steered_mode = 1 + static_cast<int>(random() % 5);
    const int first = 4 + static_cast<int>(random() % 2);
    steered_duel_slots[0] = first;
    steered_duel_slots[1] = 9 - first;
    veltrano_main();
}

const std::vector<soak_entry> ENTRIES = {
    {"from start-up", from_start_up, nullptr},
    {"new game and shop", new_game_and_shop, nullptr},
    {"the late missions", late_missions, steer_to_late_missions},
    {"the duel", duel, steer_to_duel},
};

} // namespace

const std::vector<soak_screen> &soak_screens()
{
    return SCREENS;
}

const std::vector<soak_rule> &soak_rules()
{
    return RULES;
}

const std::vector<soak_entry> &soak_entries()
{
    return ENTRIES;
}

void soak_prepare_folder()
{
    const profile_record kept = profile;
    const int16_t kept_slot = current_slot;
    for (int slot : {4, 5}) {
        if (file_size(slot_name(slot)) != -1)
            continue;
        // The file holds the next mission to play: the one in memory plus one.
        profile = profile_record{40000, slot - 1, 16, 80, 2, 1, 0};
        current_slot = static_cast<int16_t>(slot);
        save_profile();
    }
    profile = kept;
    current_slot = kept_slot;
}
