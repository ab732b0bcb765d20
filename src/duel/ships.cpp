/*
 * Fetches pictures and samples by datafile index and reads walls back from the presented screen.
 */
#include "duel/ships.h"

#include "shell/game_objects.h"

#include <allegro.h>

BITMAP *duel_picture(int index)
{
    return static_cast<BITMAP *>(game_data[index].dat);
}

SAMPLE *duel_sample(int index)
{
    return static_cast<SAMPLE *>(game_data[index].dat);
}

bool wall_at(int x, int y)
{
    // Back-buffer row 0 is shown at screen row 20. Off the bitmap getpixel gives -1, which is no
    // wall.
    return getpixel(screen, x, y + 20) == WALL_COLOUR;
}
