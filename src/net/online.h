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
#include "replay/replay.h"

#include <functional>
#include <string>
#include <vector>

// How a game over a ready link is played.
struct online_options {
    int input_delay = 0;                       // frames this side's input is held back in a fight
    std::function<uint16_t()> local_source;    // this side's input word at each frame; null: the person
    bool pace = true;                          // keep the frame counts together in real time
    bool markers = true;                       // show the "waiting for the other player" marker
    // A recorded run: the recorder the game calls, and the back end below it
    // whose calls go on to the rollback back end while the online duel lasts.
    // The recording holds the game as it stands after every rollback, and
    // the online duel's entry as it ended.
    recording_backend *recorder = nullptr;
    forwarding_backend *route = nullptr;
};

// How it ended.
struct online_outcome {
    std::string line;                  // why, in one line
    bool played = true;                // false: it ended before the game began (no "Laden" folder)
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
    recording_backend *recorder = nullptr;   // as in online_options
    forwarding_backend *route = nullptr;
};

// The whole online duel of the program, from the waiting screen to the line
// that ends it; returns to the caller for the main menu. The waiting screen
// and whatever goes wrong before the game talk to `devices` directly: a
// recording of the run holds none of it.
void run_online_duel(const online_setup &setup, platform_backend &devices);

// The online duel of a recording played back on `replayer`: the same
// line-up, fights and end, both players' inputs from the recording, each
// player's slot files as both machines had them. Its outcome's fight_ends
// are the replay's own, to be compared with the recording's.
online_outcome replay_online_duels(replaying_backend &replayer, const replay_online &recorded);
// The same with the line it ended with on the screen, as the program shows it.
online_outcome replay_online_duel(replaying_backend &replayer, const replay_online &recorded);

// This machine's IPv4 addresses but the loopback ones, e.g. "192.168.1.20".
std::vector<std::string> own_ipv4_addresses();
