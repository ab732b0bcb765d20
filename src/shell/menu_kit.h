#pragma once
// The cursor menus every screen with items draws with: their colours, fonts,
// items and the frames that move the cursor.

#include <allegro.h>

extern int menu_choice;     // 1-based cursor of whichever menu is on screen

// Menu colours of the game palette.
constexpr int MENU_BACKGROUND = 1;
constexpr int MENU_HEADING = 4;
constexpr int MENU_ITEM = 7;
constexpr int MENU_HIGHLIGHT = 14;

struct menu_item {
    const char *text;   // shown in FONT_MENU
    int x, y;           // top-left corner in back_buffer
};

struct cursor_menu {
    const char *heading;      // drawn in the heading colour
    int heading_x, heading_y; // its top-left corner
    const menu_item *items;   // items 1..item_count
    int item_count;
    bool back_with_x;         // X leaves the menu at once
    void (*draw_extra)();     // drawn after the items every frame, or null
};

// The font of headings, menu items and short messages.
FONT *menu_font();
// The font of the credits and the long messages after a mission.
FONT *message_font();

// Runs one cursor menu: cursor on item 1, buffer cleared to the menu
// background once, a button still held must be let go first; up/down move
// the cursor one item per push, wrapping; B confirms. Returns the chosen item,
// or 0 when it was left with X.
int run_cursor_menu(const cursor_menu &menu);

// The frames of any cursor screen, from where menu_choice stands: a button
// still held must be let go first; then each frame is drawn by `draw` and
// presented, and up/down move menu_choice one item per push over 1..item_count,
// wrapping, until B is held. With back_with_x, X leaves at once: false.
bool run_cursor_frames(int item_count, bool back_with_x, void (*draw)());

// Every item in the item colour, then the one under the cursor highlighted.
void draw_menu_items(const menu_item *items, int item_count);
