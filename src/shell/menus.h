#pragma once
// The top-level flow between title, campaign and duel: the main menu, the
// duel's arena and mode menus, and what each choice runs.

#include <cstdint>

extern int16_t arena;       // arena chosen in "LEVELS", 1 to 3, kept until the next choice

// The main menu entry and everything after it, until "Ende" is chosen.
void run_main_menu();

// The duel's menus, line-up and match, once. False when X left "LEVELS";
// true after a match, or when X left a later screen.
bool run_duel_path();
