#pragma once
// A lossy UDP relay between two programs on this machine, seeded: every
// datagram is delayed (a fixed delay and a random jitter, which also reorders
// them), lost, or sent twice, by the numbers asked for. It listens on
// 127.0.0.1 at port(); the first sender is the client, and every datagram of
// the client goes on to the target port, every one from there back to the
// client. Nothing runs by itself: pump() moves what is due.

#include <cstdint>
#include <random>
#include <vector>

struct relay_faults {
    int delay_ms = 0;          // each way
    int jitter_ms = 0;         // added at random, 0..jitter_ms
    double loss = 0;           // each datagram's chance to be lost
    double duplicate = 0;      // its chance to be sent twice
    uint32_t seed = 1;
};

class lossy_relay {
public:
    lossy_relay(int target_port, relay_faults faults);
    ~lossy_relay();
    lossy_relay(const lossy_relay &) = delete;
    lossy_relay &operator=(const lossy_relay &) = delete;

    int port() const { return listen_port; }
    bool ok() const { return outer >= 0 && inner >= 0; }
    // Takes what arrived and sends what is due; never waits.
    void pump();
    // While a side is cut off, everything it sends is lost (the other still reaches it).
    void cut(bool client_side, bool cut_off);

    uint64_t passed = 0, lost = 0, doubled = 0;

private:
    struct datagram {
        int64_t due_us;
        bool to_target;
        std::vector<uint8_t> bytes;
    };
    void take(int socket, bool to_target);
    int64_t now_us() const;

    int outer = -1, inner = -1;    // the client's side, the target's side
    int listen_port = 0, target_port;
    bool have_client = false;
    uint32_t client_host = 0;
    uint16_t client_port = 0;
    bool cut_client = false, cut_target = false;
    relay_faults faults;
    std::mt19937 random;
    std::vector<datagram> waiting;
};
