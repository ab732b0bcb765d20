#pragma once
// What the game needs of a loaded veltrano.dat before it can use it.

#include <allegro.h>

// The datafile object type (DAT_BITMAP, DAT_SAMPLE, DAT_MIDI, DAT_FONT,
// DAT_PALETTE) the game expects at an index from 0 to 87.
int expected_asset_type(int index);

// Null when the datafile holds at least the 88 objects of the game, each of
// its expected type; otherwise a one-line description of the first fault.
const char *game_data_fault(const DATAFILE *data);
