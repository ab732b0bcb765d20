#include "profile/shop.h"

#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/input.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "shell/startup.h"

#include <allegro.h>

// Both screens offer three items.
constexpr int ITEM_COUNT = 3;

enum difficulty_item { EASY = 1, MEDIUM = 2, HARD = 3 };
enum shop_item { BUY_FIREPOWER = 1, BUY_DEFENCE = 2, SHOP_END = 3 };

// A fresh profile's duel statistics.
constexpr int16_t NEW_FIREPOWER = 10;
constexpr int16_t NEW_DEFENCE = 50;
// What one purchase adds.
constexpr int16_t FIREPOWER_STEP = 2;
constexpr int16_t DEFENCE_STEP = 10;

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

static FONT *menu_font()
{
    return static_cast<FONT *>(game_data[FONT_MENU].dat);
}

static void draw_items(const menu_item *items)
{
    for (int i = 0; i < ITEM_COUNT; i++)
        textout(back_buffer, menu_font(), items[i].text, items[i].x, items[i].y, MENU_ITEM);
    const menu_item &current = items[menu_choice - 1];
    textout(back_buffer, menu_font(), current.text, current.x, current.y, MENU_HIGHLIGHT);
}

// Lets go of any held button first, then shows frames until B is pressed;
// up and down move menu_choice one item per push, wrapping over the three.
static void choose_with_cursor(void (*draw)())
{
    wait_buttons(0, 0);
    while (!button_held(BUTTON_B)) {
        draw();
        present_frame();
        sys_poll_joystick();
        if (pad_up() && --menu_choice < 1)
            menu_choice = ITEM_COUNT;
        if (pad_down() && ++menu_choice > ITEM_COUNT)
            menu_choice = 1;
        wait_stick_centred();
    }
}

static void draw_new_game()
{
    textout_centre(back_buffer, menu_font(), "NEUES SPIEL", 160, 5, MENU_HEADING);
    draw_items(DIFFICULTY_ITEMS);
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
    textout(back_buffer, menu_font(), SHOP_ITEMS[0].text, SHOP_ITEMS[0].x, SHOP_ITEMS[0].y, MENU_ITEM);
    textprintf(back_buffer, menu_font(), 70, 110, MENU_HEADING, "%d", profile.defence);
    textout(back_buffer, menu_font(), "3000", 240, 110, MENU_HEADING);
    textout(back_buffer, menu_font(), SHOP_ITEMS[1].text, SHOP_ITEMS[1].x, SHOP_ITEMS[1].y, MENU_ITEM);
    textout(back_buffer, menu_font(), SHOP_ITEMS[2].text, SHOP_ITEMS[2].x, SHOP_ITEMS[2].y, MENU_ITEM);
    const menu_item &current = SHOP_ITEMS[menu_choice - 1];
    textout(back_buffer, menu_font(), current.text, current.x, current.y, MENU_HIGHLIGHT);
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
    choose_with_cursor(draw_new_game);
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
        choose_with_cursor(draw_shop);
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
