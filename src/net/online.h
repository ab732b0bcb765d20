#pragma once
// The online duel as the players meet it. After the title, instead of the
// main menu: the host's waiting screen (this machine's IPv4 addresses and the
// port; X or Escape goes back to the main menu) or the join's, until the
// other side is there and the handshake agrees. Then both machines play the
// duel as one game (net_session): "LEVELS", "SPIELMODUS", the line-up and the
// match, and after each match "LEVELS" again, until X there, either player
// leaving, the other side going silent or the states differing. Each side
// then shows one line saying why, writes it to the log, and goes to the main
// menu.

#include "net/link.h"
#include "net/session.h"
#include "platform/platform.h"

#include <functional>
#include <string>
#include <vector>

// How a game over a ready link is played.
struct online_options {
    int input_delay = 0;                       // frames this side's input is held back in a fight
    std::function<uint16_t()> local_source;    // this side's input word at each frame; null: the person
    bool pace = true;                          // keep the frame counts together in real time
    bool markers = true;                       // show the "waiting for the other player" marker
};

// How it ended.
struct online_outcome {
    std::string line;                  // why, in one line
    net_counts counts;                 // what the session counted
    std::vector<uint64_t> fight_ends;  // the state's digest at the end of each fight
};

// The duel, again and again, over a ready link, on a rollback back end
// around `devices` (the game's back end meanwhile; the one before comes back
// after). A run left by the window's close button tells the other side and
// goes on leaving.
online_outcome play_online_duels(net_link &link, platform_backend &devices, const online_options &options);

// What the program's command line and settings ask for.
struct online_setup {
    bool hosting = false;        // wait for a player; otherwise join `host`
    std::string host;            // the host to join
    int port = DEFAULT_NET_PORT; // the UDP port
    int input_delay = 0;         // frames of input delay in a fight
    std::string problem;         // said instead of playing when not empty
    std::string game_version;    // "1.0.0", compared with the other side's
};

// The whole online duel of the program, from the waiting screen to the line
// that ends it; returns to the caller for the main menu.
void run_online_duel(const online_setup &setup, platform_backend &devices);

// This machine's IPv4 addresses but the loopback ones, e.g. "192.168.1.20".
std::vector<std::string> own_ipv4_addresses();
