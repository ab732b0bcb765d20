#pragma once
// The connection to the other machine: ENet over one UDP port, two channels.
//
// The joining side connects with the protocol version in ENet's connect data
// word; a host that speaks another refuses it with its own version in the
// disconnect's word, and both say so in one line. Once connected each side
// sends its greeting (game version, veltrano.dat's digest, its slot files) on
// the reliable channel 0 and compares the other's with its own: any
// difference is one line on each side and no game. Each side then checks
// both players' slot files alike (slot_check.h): a file no campaign can have
// made is the same line on both sides and no game.
//
// Inputs go on the unreliable channel 1, unsequenced: every packet carries
// all of this side's inputs the other has not acknowledged, from its ack on
// (input_packet.h), so a lost, late, doubled or reordered packet costs
// nothing. A frame's input is the same on both machines once it arrived, and
// it never changes. Digests, the reason for leaving and a side's state where
// the digests differed go on channel 0.
//
// ENet's own timeout is far longer than a game can wait: the link keeps its
// own timer on the last input packet that arrived. Packets that are not
// ours, cut short, too long or on no channel of ours are dropped and counted.

#include "config/network_choice.h"   // DEFAULT_NET_PORT, the port when no other is given
#include "net/input_packet.h"
#include "net/messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

// The protocol spoken on the wire; a host and a player who joins must speak the same.
// 2: a side sends its state of the frame whose digests differed (STATE).
constexpr uint32_t NET_PROTOCOL_VERSION = 2;
// A join that no host answered within this many milliseconds gives up.
constexpr uint32_t JOIN_WAIT_MS = 4000;
// Silence of the other side: the waiting marker from 1 s, the end at 5 s.
constexpr uint32_t SILENCE_MARK_MS = 1000;
constexpr uint32_t SILENCE_END_MS = 5000;

// The line of an online duel that X on "LEVELS" ended, the same on both sides.
constexpr const char *ENDED_ON_LEVELS = "the online duel ended with X on \"LEVELS\"";

enum class link_phase {
    CONNECTING,   // the host waits for a player, or the join waits for the host
    GREETING,     // connected, the greetings on their way
    READY,        // both greetings arrived and agree: the game may run
    ENDED,        // over; ended_why() says why
};

class net_link {
public:
    ~net_link();
    net_link(const net_link &) = delete;
    net_link &operator=(const net_link &) = delete;

    // Waits on `port` of every IPv4 address of this machine for one player
    // (0: a port the system picks, for the tests). Null with `problem` when
    // the port cannot be had.
    static std::unique_ptr<net_link> host(int port, net_hello mine, std::string &problem);
    // Connects to a host name or IPv4 address. Null with `problem` when the
    // name does not resolve. `protocol`: what the connect says it speaks.
    static std::unique_ptr<net_link> join(const std::string &host_name, int port, net_hello mine,
                                          std::string &problem, uint32_t protocol = NET_PROTOCOL_VERSION);

    // Sends what ENet has queued and takes what came, waiting up to `wait_ms` for it.
    void service(uint32_t wait_ms = 0);

    link_phase phase() const { return state; }
    bool hosting() const { return is_host; }
    // The port this side's socket is bound to.
    int port() const;
    // The one line that says why the link ended (empty while it has not).
    const std::string &ended_why() const { return why; }
    // The other side's greeting (READY on), and this side's.
    const net_hello &theirs() const { return their_hello; }
    const net_hello &ours() const { return mine; }

    // This side's input for its next frame.
    void add_local_input(uint16_t input);
    uint32_t local_frames() const { return static_cast<uint32_t>(local.size()); }
    uint16_t local_input(uint32_t frame) const { return local[frame]; }
    // Frames from 0 whose input of the other side has arrived, all of them.
    uint32_t remote_frames() const { return static_cast<uint32_t>(remote.size()); }
    uint16_t remote_input(uint32_t frame) const { return remote[frame]; }
    // A packet of every input of this side the other has not acknowledged
    // (the last one again when all are: the other's timer hears it).
    void send_inputs();

    void send_digest(uint32_t frame, uint64_t digest);
    // The digests the other side sent since the last call: (frame, digest).
    std::vector<std::pair<uint32_t, uint64_t>> take_digests();

    // This side's state of the frame whose digests differed, for the other side.
    void send_state(const net_state &state);
    // The other side's, the first it sent; null until it arrived.
    const net_state *their_state() const { return has_their_state ? &their_state_sent : nullptr; }

    // Tells the other side why this one leaves, sends what is queued and disconnects.
    void leave(leave_reason reason, const std::string &line);
    // Ends the link on this side with `line`, telling the other only that it went.
    void end(const std::string &line);

    // Bytes as they are on a channel (0 reliable, 1 inputs; 2 is no channel
    // of ours): for the tests of what the other side drops.
    void send_raw(int channel, const std::string &bytes);

    // ENet's estimate of the round trip to the other side, in milliseconds.
    uint32_t round_trip_ms() const;

    // ENet's clock, in milliseconds.
    uint32_t now() const;
    // Milliseconds since the other side's last input packet arrived (0 before the first poll of the game).
    uint32_t silent_for() const;
    // Starts the timer on the other side's inputs: the game's first poll.
    void start_timer();

    // Packets dropped, and the line for the log ("" when none).
    uint64_t dropped() const { return dropped_count; }
    std::string dropped_line() const;

private:
    net_link() = default;
    void handle_connect(ENetPeer *peer, uint32_t data);
    void handle_disconnect(ENetPeer *peer, uint32_t data);
    void handle_packet(ENetPeer *peer, int channel, const uint8_t *data, size_t size);
    void handle_hello(const net_hello &hello);
    void drop(const char *what);
    void send_reliable(const std::string &bytes);

    ENetHost *enet = nullptr;
    ENetPeer *peer = nullptr;          // the other side, once it connected
    bool is_host = false;
    link_phase state = link_phase::CONNECTING;
    std::string why;
    std::string where;                 // "HOST:PORT" of a join
    uint32_t started = 0;              // when the join began
    uint32_t protocol = NET_PROTOCOL_VERSION;   // the protocol this side speaks
    net_hello mine, their_hello;
    std::vector<uint16_t> local, remote;
    uint32_t local_acked = 0;          // the other side holds every input of this side below this frame
    std::vector<std::pair<uint32_t, uint64_t>> digests;
    bool has_their_state = false;
    net_state their_state_sent;        // the other side's state where the digests differed
    bool timer_running = false;
    uint32_t last_heard = 0;
    uint64_t dropped_count = 0;
    std::vector<std::pair<std::string, uint64_t>> dropped_by_kind;
};

// A digest of a file's bytes (veltrano.dat's for the greeting); 0 when it cannot be read.
uint64_t file_digest(const std::string &path);
