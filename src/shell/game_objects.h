#pragma once
// The objects start-up makes that the whole game shares until it leaves: the
// datafile, the shared bitmaps and the start-up log.

#include <allegro.h>

#include <cstdio>

extern DATAFILE *game_data;     // every picture, sound, tune, font and the game palette (veltrano.dat)
extern BITMAP *title_image;     // tbild.pcx; only its palette is used, never drawn
extern BITMAP *blank_15x15;     // colour 0, blitted over 15x15 sprites to erase them
extern BITMAP *blank_3x3;       // colour 0, blitted over shots to erase them
extern BITMAP *blank_32x30;     // colour 0, erases the duel status panels; owned by the top-level flow
extern BITMAP *back_buffer;     // 320x200, every screen after the loading screen is drawn here
extern std::FILE *log_file;     // log.txt, written during start-up, closed when the game leaves
