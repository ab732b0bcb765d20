/*
 * Runs the game's top level as nested menus. run_main_menu loops over the main menu and hands
 * control to the campaign or to run_duel_path, which goes from arena to mode, then for two modes
 * through a further screen, and into the match. The menus are constant tables given to
 * run_cursor_menu, whose 1-based result picks the branch. The cursor is shared by the menus
 * through menu_choice, so a choice needed later must be copied before the next menu runs.
 */
#include "shell/menus.h"

#include "campaign/campaign.h"
#include "duel/lineup.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/menu_kit.h"
#include "shell/present.h"

#include <allegro.h>

#include <iterator>

int16_t arena = 0;

// The values here and in mode_menu_item are 1-based positions in MAIN_ITEMS and MODE_ITEMS, so
// reordering a table means reordering its enum.
enum main_menu_item { MAIN_CAMPAIGN = 1, MAIN_DUEL = 2, MAIN_END = 3 };
enum mode_menu_item { MODE_SUDDEN_DEATH = 1, MODE_NORMAL, MODE_TECHNO, MODE_LOAD, MODE_CUSTOM };

static const menu_item MAIN_ITEMS[] = {
    {"Einzelspieler", 110, 50},
    {"Mehrspieler", 110, 95},
    {"Ende", 110, 140},
};
static const menu_item ARENA_ITEMS[] = {
    {"Level 1", 20, 50},
    {"Level 2", 20, 100},
    {"Level 3", 20, 150},
};
static const menu_item MODE_ITEMS[] = {
    {"Sudden Death", 100, 50}, {"Normal", 100, 80}, {"Techno", 100, 110},
    {"Laden", 100, 140},       {"Benutzer", 100, 170},
};

// The highlighted arena, shrunk to half size beside the items.
static void draw_arena_preview()
{
    // The cursor counts from 1, so item 2 reads BMP_ARENA_1 + 1; the arena pictures must stay
    // consecutive in the datafile, in menu order.
    BITMAP *picture = static_cast<BITMAP *>(game_data[BMP_ARENA_1 + menu_choice - 1].dat);
    stretch_blit(picture, back_buffer, 0, 0, 320, 200, 150, 50, 160, 100);
}

static const cursor_menu MAIN_MENU = {"AUSWAHL", 110, 5, MAIN_ITEMS, std::size(MAIN_ITEMS), false, nullptr};
static const cursor_menu ARENA_MENU = {"LEVELS", 110, 5, ARENA_ITEMS, std::size(ARENA_ITEMS), true, draw_arena_preview};
static const cursor_menu MODE_MENU = {"SPIELMODUS", 110, 5, MODE_ITEMS, std::size(MODE_ITEMS), true, nullptr};

bool run_duel_path()
{
    if (!run_cursor_menu(ARENA_MENU))
        return false;
    // Taken now because the mode menu puts the same cursor back on item 1.
    arena = static_cast<int16_t>(menu_choice);
    duel.wins[0] = 0;
    duel.wins[1] = 0;
    erase_bitmap(blank_15x15);
    erase_bitmap(blank_3x3);
    erase_bitmap(back_buffer);
    erase_bitmap(blank_32x30);

    int mode = run_cursor_menu(MODE_MENU);
    switch (mode) {
    case MODE_SUDDEN_DEATH:
    case MODE_NORMAL:
    case MODE_TECHNO:
        apply_duel_preset(mode);
        break;
    case MODE_LOAD:
        if (!pick_duel_slots())
            return true;
        break;
    case MODE_CUSTOM:
        if (!edit_duel_stats())
            return true;
        break;
    // X in the mode menu gives 0 and lands here: no match runs, yet the result is true because
    // "LEVELS" was passed.
    default:
        return true;
    }
    run_duel_match(arena);
    return true;
}

void run_main_menu()
{
    for (;;) {
        // Every return here ends whatever ran: the energy tick, the engine
        // drone, and the tune goes back to the menu music from its start.
        sys_remove_int(duel_energy_tick);
        sys_stop_sample(static_cast<SAMPLE *>(game_data[SND_GAME_LOOP].dat));
        sys_play_midi(static_cast<MIDI *>(game_data[MUS_MENU].dat), true);

        switch (run_cursor_menu(MAIN_MENU)) {
        case MAIN_CAMPAIGN:
            run_campaign();
            break;
        case MAIN_DUEL:
            run_duel_path();
            break;
        case MAIN_END:
            return;
        }
    }
}
