#include "shell/menu_kit.h"

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/input.h"
#include "shell/present.h"

#include <allegro.h>

int menu_choice = 0;

FONT *menu_font()
{
    return static_cast<FONT *>(game_data[FONT_MENU].dat);
}

FONT *message_font()
{
    return static_cast<FONT *>(game_data[FONT_MESSAGE].dat);
}

void draw_menu_items(const menu_item *items, int item_count)
{
    // Drawing every item plainly over the old highlight removes it: the same
    // glyphs land on the same places.
    for (int i = 0; i < item_count; i++)
        textout(back_buffer, menu_font(), items[i].text, items[i].x, items[i].y, MENU_ITEM);
    const menu_item &current = items[menu_choice - 1];
    textout(back_buffer, menu_font(), current.text, current.x, current.y, MENU_HIGHLIGHT);
}

bool run_cursor_frames(int item_count, bool back_with_x, void (*draw)())
{
    wait_buttons(0, 0);
    while (!button_held(BUTTON_B)) {
        draw();
        present_frame();
        sys_poll_joystick();
        if (pad_up() && --menu_choice < 1)
            menu_choice = item_count;
        if (pad_down() && ++menu_choice > item_count)
            menu_choice = 1;
        if (back_with_x && button_held(BUTTON_X))
            return false;
        // One push moves one item: the next frame waits for the pad to centre.
        wait_stick_centred();
    }
    return true;
}

// The menu run_cursor_menu has on screen.
static const cursor_menu *shown_menu = nullptr;

static void draw_shown_menu()
{
    textout(back_buffer, menu_font(), shown_menu->heading, shown_menu->heading_x, shown_menu->heading_y,
            MENU_HEADING);
    draw_menu_items(shown_menu->items, shown_menu->item_count);
    if (shown_menu->draw_extra)
        shown_menu->draw_extra();
}

int run_cursor_menu(const cursor_menu &menu)
{
    menu_choice = 1;
    clear_to_color(back_buffer, MENU_BACKGROUND);
    shown_menu = &menu;
    if (!run_cursor_frames(menu.item_count, menu.back_with_x, draw_shown_menu))
        return 0;
    return menu_choice;
}

