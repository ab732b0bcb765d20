/*
 * Brings up the library, the datafile and three shared bitmaps for a test, and takes them down in
 * the opposite order. The constructor gives up at the first missing piece and leaves ready()
 * false. Because it returns instead of throwing, the destructor still runs and frees whatever had
 * been made.
 */
#include "game_library.h"

#include "shell/present.h"
#include "shell/startup.h"

game_library::game_library(headless_platform &p) : platform(p)
{
    platform_select(&platform);
    // Looks at game_data on each call, so it can be set before the datafile is loaded; it gives -1
    // while game_data is null.
    platform.object_index = [](const void *object) {
        for (int i = 0; game_data && game_data[i].type != DAT_END; i++)
            if (game_data[i].dat == object)
                return i;
        return -1;
    };
    if (!platform.start_library() || !platform.open_screen())
        return;
    game_data = load_datafile((game_folder() + "/veltrano.dat").c_str());
    back_buffer = create_bitmap(320, 200);
    blank_15x15 = create_bitmap(15, 15);
    blank_3x3 = create_bitmap(3, 3);
    if (!game_data || !back_buffer || !blank_15x15 || !blank_3x3)
        return;
    erase_bitmap(back_buffer);
    erase_bitmap(blank_15x15);
    erase_bitmap(blank_3x3);
    // Start-up leaves text with a transparent background and no cycling.
    text_mode(-1);
    palette_cycling = 0;
    started = true;
}

game_library::~game_library()
{
    for (BITMAP **bmp : {&back_buffer, &blank_15x15, &blank_3x3}) {
        if (*bmp)
            destroy_bitmap(*bmp);
        *bmp = nullptr;
    }
    if (game_data)
        unload_datafile(game_data);
    game_data = nullptr;
    platform.stop_library();
}
