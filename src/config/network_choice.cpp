// --host, --join, --port and [network] of veltrano.cfg: the online duel.

#include "config/network_choice.h"

#include "config/key_names.h"

namespace {

// A whole number of digits only, at most `highest`.
bool digits_number(const std::string &text, int highest, int &value)
{
    // Six characters at most keep the value at or below 999999, so the sum below can't overflow an
    // int. Leading zeros count towards the six.
    if (text.empty() || text.size() > 6)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // `value` is written after this last check, so a refused text leaves the caller's number as it
    // was.
    if (v > highest)
        return false;
    value = v;
    return true;
}

} // namespace

bool parse_port(const std::string &text, int &port, std::string &why)
{
    int value = 0;
    // digits_number lets 0 through, so the lower bound is checked here.
    if (!digits_number(trimmed(text), 65535, value) || value < 1) {
        why = "is not a UDP port (1 to 65535)";
        return false;
    }
    port = value;
    return true;
}

bool parse_join(const std::string &text, std::string &host, int &port, std::string &why)
{
    const std::string t = trimmed(text);
    const std::string::size_type colon = t.find(':');
    const std::string name = t.substr(0, colon);
    if (name.empty()) {
        why = "names no host (HOST or HOST:PORT, a host name or an IPv4 address)";
        return false;
    }
    // With no colon the search starts at npos and finds nothing. For "a:1:2" it starts behind the
    // first colon, finds the second and refuses.
    if (t.find(':', colon == std::string::npos ? colon : colon + 1) != std::string::npos) {
        why = "has more than one ':' (ENet 1.3 speaks IPv4 only: HOST or HOST:PORT)";
        return false;
    }
    int p = 0;
    // "host:" is refused too, since the empty text behind the colon is no port. Without a colon p
    // stays 0, which tells the caller that no port was named.
    if (colon != std::string::npos && !parse_port(t.substr(colon + 1), p, why)) {
        // parse_port's reason is continued into one sentence: "has a port that is not a UDP port
        // (1 to 65535)".
        why = "has a port that " + why;
        return false;
    }
    host = name;
    port = p;
    return true;
}

bool parse_input_delay(const std::string &text, int &frames, std::string &why)
{
    int value = 0;
    if (!digits_number(trimmed(text), MAX_INPUT_DELAY, value)) {
        why = "is not a number of frames from 0 to " + std::to_string(MAX_INPUT_DELAY);
        return false;
    }
    frames = value;
    return true;
}

std::string network_settings_text()
{
    // The leading blank line sets the section off from the text settings_text has built before it.
    // The join line is a comment because the reader refuses a setting with an empty value.
    return "\n"
           "[network]\n"
           "# The online duel (veltrano --host, veltrano --join HOST[:PORT]). The UDP\n"
           "# port a host waits on and a join goes to; over the internet the host\n"
           "# forwards this one UDP port to its machine (no relay, no NAT traversal).\n"
           "port = " + std::to_string(DEFAULT_NET_PORT) + "\n"
           "# The host --join-saved joins: a host name or an IPv4 address, and :PORT\n"
           "# when it waits on another port, e.g. join = 192.168.1.20:24780\n"
           "# Frames each player's own input is held back in a fight (0 to " +
           std::to_string(MAX_INPUT_DELAY) + "): fewer\n"
           "# corrections of the other ship at the cost of answering later.\n"
           "input_delay = " + std::to_string(DEFAULT_INPUT_DELAY) + "\n";
}
