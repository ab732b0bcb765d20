#include "profile/shop.h"

#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

// Both screens offer three items.
constexpr int ITEM_COUNT = 3;

enum difficulty_item { EASY = 1, MEDIUM = 2, HARD = 3 };
enum shop_item { BUY_FIREPOWER = 1, BUY_DEFENCE = 2, SHOP_END = 3 };

static const menu_item DIFFICULTY_ITEMS[ITEM_COUNT] = {
    {"Leicht", 110, 50},
    {"Mittel", 110, 80},
    {"Schwer", 110, 110},
};
static const menu_item SHOP_ITEMS[ITEM_COUNT] = {
    {"Schusskraft", 110, 80},
    {"Verteidigung", 110, 110},
    {"Ende", 110, 170},
};

static void draw_new_game()
{
    textout_centre(back_buffer, menu_font(), "NEUES SPIEL", 160, 5, MENU_HEADING);
    draw_menu_items(DIFFICULTY_ITEMS, ITEM_COUNT);
}

// Every text here lays its own colour-0 box, which wipes what stood there in
// the frame before; the blanks wipe a longer score.
static void draw_shop()
{
    textout_centre(back_buffer, menu_font(), "MULTIPLAY-WAFFEN KAUFEN", 160, 10, MENU_HEADING);
    textout(back_buffer, font, "            ", 0, 5, MENU_HIGHLIGHT);
    textprintf(back_buffer, font, 0, 5, MENU_HIGHLIGHT, "%d", static_cast<int>(profile.score));
    textprintf(back_buffer, menu_font(), 70, 80, MENU_HEADING, "%d", profile.firepower);
    textout(back_buffer, menu_font(), "3000", 240, 80, MENU_HEADING);
    textprintf(back_buffer, menu_font(), 70, 110, MENU_HEADING, "%d", profile.defence);
    textout(back_buffer, menu_font(), "3000", 240, 110, MENU_HEADING);
    // The items' boxes touch none of the numbers', so drawing them last changes no pixel.
    draw_menu_items(SHOP_ITEMS, ITEM_COUNT);
}

void load_or_new_profile()
{
    if (!load_profile())
        new_game();
}

void new_game()
{
    clear_to_color(back_buffer, MENU_BACKGROUND);
    menu_choice = 1;
    run_cursor_frames(ITEM_COUNT, false, draw_new_game);
    // There is no way back: B on a difficulty starts the game.
    profile.difficulty = static_cast<int16_t>(menu_choice);
    profile.mission = 0;
    profile.score = 0;
    profile.defence = NEW_DEFENCE;
    profile.firepower = NEW_FIREPOWER;
    profile.shield_unlocked = 0;
    profile.laser_unlocked = 0;
    // Mission 0 skips the shop: the slot file is written at once, with mission 1.
    shop_and_save();
}

void shop_and_save()
{
    text_mode(0);
    if (profile.mission > 0)
        weapons_shop();
    save_profile();
    text_mode(-1);
}

void weapons_shop()
{
    erase_bitmap(back_buffer);
    menu_choice = BUY_FIREPOWER;
    for (;;) {
        // A held B buys once: the next purchase waits for every button to be let go.
        run_cursor_frames(ITEM_COUNT, false, draw_shop);
        if (menu_choice == SHOP_END)
            return;
        // Too few points: nothing happens, nothing is said.
        if (profile.score < SHOP_PRICE)
            continue;
        profile.score -= SHOP_PRICE;
        if (menu_choice == BUY_FIREPOWER)
            profile.firepower = static_cast<int16_t>(profile.firepower + FIREPOWER_STEP);
        else
            profile.defence = static_cast<int16_t>(profile.defence + DEFENCE_STEP);
    }
}
