/*
 * Checks a loaded datafile against the object types the game expects by index, first the count and
 * then each object, stopping at the first fault.
 */
#include "shell/asset_check.h"

#include "shell/assets.h"

#include <cstdio>

int expected_asset_type(int index)
{
    switch (index) {
    case MUS_CREDITS:
    case MUS_JINGLE:
    case MUS_MISSION:
    case MUS_MENU:
    case MUS_DUEL:
        return DAT_MIDI;
    case SND_GAME_LOOP:
    case SND_EXPLOSION:
    case SND_SLOT_DELETE:
    case SND_HIT:
    case SND_LASER:
    case SND_SHOT:
        return DAT_SAMPLE;
    case PAL_GAME:
        return DAT_PALETTE;
    case FONT_MENU:
    case FONT_MESSAGE:
        return DAT_FONT;
    default:
        // Every index not listed above counts as a bitmap, so a new object of another type needs
        // its own case.
        return DAT_BITMAP;
    }
}

const char *game_data_fault(const DATAFILE *data)
{
    // Static so the returned text outlives the call; the next fault overwrites it.
    static char message[160];
    int count = 0;
    // Counting stops at ASSET_COUNT, so further objects are ignored.
    while (count < ASSET_COUNT && data[count].type != DAT_END)
        count++;
    if (count < ASSET_COUNT) {
        std::snprintf(message, sizeof message, "veltrano.dat holds %d objects, the game needs %d", count,
                      ASSET_COUNT);
        return message;
    }
    for (int i = 0; i < ASSET_COUNT; i++) {
        if (data[i].type != expected_asset_type(i) || !data[i].dat) {
            std::snprintf(message, sizeof message, "veltrano.dat object %d has the wrong type", i);
            return message;
        }
    }
    return nullptr;
}
