#pragma once
// What the desktop back end is told of the player's files: the choices of
// veltrano.cfg and the command line, where the data is read, and where F11's
// choice is kept.

#include "opponent/levels.h"

// Hands the desktop back end its hooks: the settings file (--config's, or
// veltrano.cfg written with every default where there is none yet) beaten by
// the command line's choices for this run, the data folder, and the file F11's
// choice is written back into. The file's warnings go to the player through
// sys_warn, so into log.txt too.
void desktop_use_player_settings();

// Who plays the duel's second player in this run: --opponent over the
// settings file's [duel] opponent. Known once the desktop back end has
// started (it reads the settings then); the person before.
opponent_level desktop_opponent_level();

// --print-settings: the settings and every binding in effect (the file's, the
// command line's over them), in the file's own syntax on standard output; the
// file's warnings on standard error. Writes no file and opens no window.
// Returns the exit status.
int desktop_print_settings();
