#pragma once
// The program's start-up, its shutdown and the start-up log, and the objects
// created at start-up that the whole game shares until it leaves.

#include <allegro.h>

#include <cstdio>

extern DATAFILE *game_data;     // every picture, sound, tune, font and the game palette (veltrano.dat)
extern BITMAP *title_image;     // tbild.pcx; only its palette is used, never drawn
extern BITMAP *blank_15x15;     // colour 0, blitted over 15x15 sprites to erase them
extern BITMAP *blank_3x3;       // colour 0, blitted over shots to erase them
extern BITMAP *blank_32x30;     // colour 0, erases the duel status panels; owned by the top-level flow
extern BITMAP *back_buffer;     // 320x200, every screen after the loading screen is drawn here
extern std::FILE *log_file;     // log.txt, written during start-up, closed when the game leaves

// The whole program: start-up, title, the menus until "Ende", shutdown.
// Returns the process's exit status: 0 after "Ende" (when the launcher could
// not be started), non-zero when start-up could not go on.
int veltrano_main();

// Leaves the game from the main menu: frees what start-up made and hands
// over to the launcher.
void shut_down();
// Frees the datafile and the shared bitmaps, shuts the library down and
// executes the launcher; returns only when the launcher could not be run.
void exit_to_launcher();
