#pragma once
// What the desktop back end is told of the player's files: the choices of
// veltrano.cfg and the command line, where the data is read, and where F11's
// choice is kept.

// Hands the desktop back end its hooks: the settings file (written with every
// default where there is none yet) beaten by the command line's choices for
// this run, the data folder, and the file F11's choice is written back into.
void desktop_use_player_settings();

#include "opponent/levels.h"

// Who plays the duel's second player in this run: --opponent over the
// settings file's [duel] opponent. Known once the desktop back end has
// started (it reads the settings then); the person before.
opponent_level desktop_opponent_level();
