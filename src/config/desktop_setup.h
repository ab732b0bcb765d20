#pragma once
// What the desktop back end is told of the player's files: the choices of
// veltrano.cfg and the command line, where the data is read, and where F11's
// choice is kept.

#include "config/opponent_choice.h"

#include <string>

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

// The online duel this run asks for: --host, --join or --join-saved, the
// port (--port, a join's :PORT, else [network] port) and [network] input_delay.
// Known once the desktop back end has started.
struct online_request {
    bool wanted = false;     // an online duel instead of the main menu
    bool hosting = false;    // this side waits; otherwise it joins `host`
    std::string host;        // the host to join
    int port = 0;            // the UDP port
    int input_delay = 0;     // frames the local input is held back in a fight
    std::string problem;     // why the duel cannot start ("" when it can)
};
online_request desktop_online_request();

// --print-settings: the settings and every binding in effect (the file's, the
// command line's over them), in the file's own syntax on standard output; the
// file's warnings on standard error. Writes no file and opens no window.
// Returns the exit status.
int desktop_print_settings();
