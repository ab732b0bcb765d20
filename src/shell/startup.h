#pragma once
// The program's start-up, its shutdown and the start-up log.

#include <functional>

// The whole program: start-up, title, the menus until "Ende", shutdown.
// Returns the process's exit status: 0 after "Ende" (when the launcher could
// not be started), non-zero when start-up could not go on. `before_menu`, when
// given, runs after the title and before the main menu (an online duel).
int veltrano_main(const std::function<void()> &before_menu = nullptr);

// Leaves the game from the main menu: frees what start-up made and hands
// over to the launcher.
void shut_down();
// Frees the datafile and the shared bitmaps, shuts the library down and
// executes the launcher; returns only when the launcher could not be run.
void exit_to_launcher();
