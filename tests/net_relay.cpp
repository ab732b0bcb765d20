/*
 * Passes datagrams between a client and a target through two loopback sockets: what arrives on
 * outer leaves through inner, and the replies go the other way. take() settles each datagram's
 * fate on arrival and queues the survivors with a due time; pump() drains both sockets, then sends
 * what has come due. Timing is therefore only as fine as the caller's calls to pump().
 */
#include "net_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Binding to port 0 lets the kernel pick a free port, which getsockname reads back. On failure it
// returns -1 and leaves port unset.
int bound_socket(int &port)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

} // namespace

lossy_relay::lossy_relay(int target, relay_faults f) : target_port(target), faults(f), random(f.seed)
{
    int unused;
    outer = bound_socket(listen_port);
    inner = bound_socket(unused);
}

lossy_relay::~lossy_relay()
{
    if (outer >= 0)
        close(outer);
    if (inner >= 0)
        close(inner);
}

int64_t lossy_relay::now_us() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void lossy_relay::cut(bool client_side, bool cut_off)
{
    (client_side ? cut_client : cut_target) = cut_off;
}

void lossy_relay::take(int s, bool to_target)
{
    for (;;) {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
        // The socket is non-blocking, so an empty queue ends the loop here; an empty datagram
        // gives 0 and is still relayed.
        if (got < 0)
            return;
        if (to_target && !have_client) {
            have_client = true;
            client_host = from.sin_addr.s_addr;
            client_port = from.sin_port;
        }
        // Tested before any draw, so datagrams lost to a cut use up no random numbers.
        if (to_target ? cut_client : cut_target) {
            lost++;
            continue;
        }
        std::uniform_real_distribution<double> chance(0, 1);
        if (chance(random) < faults.loss) {
            lost++;
            continue;
        }
        const int copies = chance(random) < faults.duplicate ? 2 : 1;
        doubled += copies - 1;
        for (int c = 0; c < copies; c++) {
            // Each copy draws its own jitter: with delay_ms 30 and draws of 4 and 9, the copies
            // fall due after 34 and 39 ms.
            const int jitter = faults.jitter_ms > 0 ? std::uniform_int_distribution<int>(0, faults.jitter_ms)(random) : 0;
            waiting.push_back({now_us() + 1000 * int64_t{faults.delay_ms + jitter}, to_target,
                               std::vector<uint8_t>(buffer, buffer + got)});
        }
    }
}

void lossy_relay::pump()
{
    if (!ok())
        return;
    take(outer, true);
    take(inner, false);
    const int64_t now = now_us();
    for (size_t i = 0; i < waiting.size();) {
        if (waiting[i].due_us > now) {
            // Advances only past a kept entry, as erase moves the next one into place i.
            i++;
            continue;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        if (waiting[i].to_target) {
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(target_port));
        } else {
            // Already in network byte order as recvfrom gave it, so not converted again.
            to.sin_addr.s_addr = client_host;
            to.sin_port = client_port;
        }
        const datagram &d = waiting[i];
        sendto(d.to_target ? inner : outer, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr *>(&to),
               sizeof to);
        passed++;
        waiting.erase(waiting.begin() + static_cast<long>(i));
    }
}
