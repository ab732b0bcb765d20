#include "duel/lineup.h"

#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

#include <iterator>

namespace {

struct duel_preset {
    int16_t firepower, defence, shield_unlocked, laser_unlocked;
};
// "Sudden Death", "Normal", "Techno".
const duel_preset PRESETS[] = {{20, 20, 0, 0}, {10, 50, 0, 0}, {10, 50, 1, 1}};
const int NORMAL_PRESET = 2;

const menu_item SLOT_ITEMS[] = {
    {"Slot 1", 110, 50}, {"Slot 2", 110, 80}, {"Slot 3", 110, 110}, {"Slot 4", 110, 140}, {"Slot 5", 110, 170},
};

void draw_slot_picker()
{
    textout(back_buffer, menu_font(), lineup_player == 0 ? "SPIELER 1" : "SPIELER 2", 110, 5, MENU_HEADING);
    draw_menu_items(SLOT_ITEMS, static_cast<int>(std::size(SLOT_ITEMS)));
}

// One row of the stat editor. The label carries blanks that paint over the
// value of the frame before on the editor's opaque text background.
struct editor_row {
    int y;
    const char *label;          // as drawn in the item colour, with its trailing blanks
    int label_length;           // the label's letters without the blanks
    int16_t duel_player_record::*field;
    int16_t lowest, highest;
};
const editor_row EDITOR_ROWS[] = {
    {50, "Staerke:         ", 8, &duel_player_record::firepower, 1, 32},
    {80, "Health:          ", 7, &duel_player_record::defence, 1, 160},
    {110, "Schild:         ", 7, &duel_player_record::shield_unlocked, 0, 1},
    {140, "Laser:          ", 6, &duel_player_record::laser_unlocked, 0, 1},
};
constexpr int EDITOR_ROW_COUNT = static_cast<int>(std::size(EDITOR_ROWS));

void draw_stat_editor()
{
    textout(back_buffer, menu_font(), lineup_player == 0 ? "Benutzer 1" : "Benutzer 2", 110, 5, MENU_HEADING);
    for (const editor_row &row : EDITOR_ROWS) {
        textout(back_buffer, menu_font(), row.label, 110, row.y, MENU_ITEM);
        textprintf(back_buffer, menu_font(), 180, row.y, MENU_ITEM, "%d", duel_player[lineup_player].*row.field);
    }
    const editor_row &current = EDITOR_ROWS[menu_choice - 1];
    char label[32];
    ustrzncpy(label, sizeof label, current.label, current.label_length);
    textout(back_buffer, menu_font(), label, 110, current.y, MENU_HIGHLIGHT);
}

// One player's stat editor; false when X led out.
bool edit_player(int player)
{
    lineup_player = player;
    menu_choice = 1;
    clear_to_color(back_buffer, MENU_BACKGROUND);
    wait_buttons(0, 0);
    while (!button_held(BUTTON_B) && !button_held(BUTTON_X)) {
        draw_stat_editor();
        present_frame();
        sys_poll_joystick();
        if (pad_up() && --menu_choice < 1)
            menu_choice = EDITOR_ROW_COUNT;
        if (pad_down() && ++menu_choice > EDITOR_ROW_COUNT)
            menu_choice = 1;
        const editor_row &row = EDITOR_ROWS[menu_choice - 1];
        int16_t &value = duel_player[player].*row.field;
        if (pad_left() && --value < row.lowest)
            value = row.highest;
        if (pad_right() && ++value > row.highest)
            value = row.lowest;
        wait_stick_centred();
    }
    return !button_held(BUTTON_X);
}

} // namespace

lineup_screen_kind lineup_screen = LINEUP_NONE;
int lineup_player = 0;
bool duel_slots_shared = true;

void apply_duel_preset(int mode)
{
    if (mode < 1 || mode > static_cast<int>(std::size(PRESETS)))
        return;
    const duel_preset &preset = PRESETS[mode - 1];
    for (duel_player_record &player : duel_player) {
        player.firepower = preset.firepower;
        player.defence = preset.defence;
        player.shield_unlocked = preset.shield_unlocked;
        player.laser_unlocked = preset.laser_unlocked;
    }
}

bool pick_duel_slots()
{
    int player = 0;
    lineup_screen = LINEUP_SLOTS;
    while (player < 2) {
        lineup_player = player;
        menu_choice = 1;
        clear_to_color(back_buffer, MENU_BACKGROUND);
        // X leads back also when it comes together with B, even where the
        // shared loop saw B first (both pressed while the pad was centring).
        if (!run_cursor_frames(static_cast<int>(std::size(SLOT_ITEMS)), true, draw_slot_picker) ||
            button_held(BUTTON_X)) {
            lineup_screen = LINEUP_NONE;
            return false;
        }
        duel_player[player].slot = static_cast<int16_t>(menu_choice);
        // A slot without a file, or the slot the first player has, is picked again.
        if (load_duel_player(player) != 0)
            continue;
        if (player == 1 && duel_slots_shared && duel_player[1].slot == duel_player[0].slot)
            continue;
        player++;
    }
    lineup_screen = LINEUP_NONE;
    return true;
}

bool edit_duel_stats()
{
    text_mode(MENU_BACKGROUND);
    apply_duel_preset(NORMAL_PRESET);
    lineup_screen = LINEUP_EDITOR;
    bool edited = true;
    for (int player = 0; player < 2 && edited; player++)
        edited = edit_player(player);
    lineup_screen = LINEUP_NONE;
    text_mode(-1);
    return edited;
}
