// What the soak knows of the game: the screens it recognises, the rules it
// checks at every frame and the ways it starts a run. Still to come: the
// credits and every duel screen to the screens; the shots' bounds, the boss
// and the duel's healths and energies to the rules.

#include "soak.h"

#include "campaign/campaign.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "profile/shop.h"
#include "shell/assets.h"
#include "shell/datafile_check.h"
#include "shell/menus.h"
#include "shell/startup.h"

#include <sys/stat.h>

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
heading mission_won{"MISSION ERFOLGREICH", -1, 80, 0, 0, {}, {}};
heading game_over{"GAME OVER", 120, 90, 0, 0, {}, {}};
// The score's twelve blanks (8x8 from (0, 5)) wipe the heading's top left.
heading shop_menu{"MULTIPLAY-WAFFEN KAUFEN", -1, 10, 12 * 8, 5 + 8, {}, {}};

// The title picture fills the back buffer (every 7th pixel looked at).
bool title_shown(BITMAP *frame)
{
    BITMAP *title = static_cast<BITMAP *>(game_data[BMP_TITLE].dat);
    for (int y = 0; y < 200; y += 7)
        for (int x = y % 7; x < 320; x += 7)
            if (frame->line[BUFFER_TOP + y][x] != title->line[y][x])
                return false;
    return true;
}

const std::vector<soak_screen> SCREENS = {
    {"title", title_shown},
    {"main menu", [](BITMAP *f) { return main_menu.shown(f); }},
    {"arena menu", [](BITMAP *f) { return arena_menu.shown(f); }},
    {"mode menu", [](BITMAP *f) { return mode_menu.shown(f); }},
    {"new game", [](BITMAP *f) { return new_game_menu.shown(f); }},
    {"shop", [](BITMAP *f) { return shop_menu.shown(f); }},
    {"slot menu", [](BITMAP *f) { return slot_menu.shown(f); }},
    {"mission won", [](BITMAP *f) { return mission_won.shown(f); }},
    {"GAME OVER", [](BITMAP *f) { return game_over.shown(f); }},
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

const std::vector<soak_rule> RULES = {
    {"slot files are 18 bytes and no temporary file stays", slot_files_whole},
    {"the menu cursor is on an item", menu_cursor_on_an_item},
    {"the profile is in range", profile_in_range},
    {"a mission's ship, enemies and explosion are in range", mission_in_range},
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

const std::vector<soak_entry> ENTRIES = {
    {"from start-up", from_start_up},
    {"new game and shop", new_game_and_shop},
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
