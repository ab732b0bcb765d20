#pragma once
// The online duel as the player sets it up: --host, --join HOST[:PORT] and
// --port N on the command line, [network] in veltrano.cfg (port, join and
// input_delay). The port is --port's, else the file's, else DEFAULT_NET_PORT.

#include <string>

// The port a host waits on and a player joins when no other is given.
constexpr int DEFAULT_NET_PORT = 24780;
// The frames a player's own input is held back by default, and the most a setting may ask.
constexpr int DEFAULT_INPUT_DELAY = 0;
constexpr int MAX_INPUT_DELAY = 4;

// What [network] of veltrano.cfg sets.
struct network_settings {
    int port = DEFAULT_NET_PORT;         // the UDP port a host waits on and a join goes to
    std::string join;                    // the host --join-saved joins ("" for none)
    int input_delay = DEFAULT_INPUT_DELAY;   // frames the local input is held back in a fight
};

// A UDP port, 1 to 65535. False with `why` ("is not a port ...") otherwise.
bool parse_port(const std::string &text, int &port, std::string &why);
// HOST or HOST:PORT (a host name or an IPv4 address); `port` is 0 when none is
// given. False with `why` for an empty host or a port that is none.
bool parse_join(const std::string &text, std::string &host, int &port, std::string &why);
// Frames of input delay, 0 to MAX_INPUT_DELAY.
bool parse_input_delay(const std::string &text, int &frames, std::string &why);

// The [network] section of the default settings file, comments and all.
std::string network_settings_text();
