/*
 * Runs one player-to-player connection over ENet and keeps the input history of both sides. host()
 * or join() builds the link; after that the caller has to keep calling service(), which hands
 * ENet's events to the handlers that move the phase from CONNECTING through GREETING to READY or
 * ENDED. Inputs sit in one vector for each side, indexed by frame, and the length of the remote
 * one is the ack sent back, so resending needs no list of lost packets. No handler leads out of
 * ENDED, and the reason for it is kept as one line of text.
 */
#include "net/link.h"

#include "net/fight_state.h"
#include "net/slot_check.h"

#include <enet/enet.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr int CHANNEL_RELIABLE = 0;
constexpr int CHANNEL_INPUTS = 1;
// The two channels, and a third that carries nothing of ours (ENet agrees on
// the count at connect; a packet there is dropped as foreign).
constexpr int CHANNELS = 2;

// What a disconnect's data word says, low byte; a refusal's version above it.
constexpr uint32_t GONE_PLAIN = 0;
constexpr uint32_t GONE_OTHER_PROTOCOL = 1;
constexpr uint32_t GONE_BUSY = 2;

// ENet is started once for the process and stopped at its end.
bool enet_ready()
{
    // The static is set by the first call only, so a failed start is remembered too and not tried
    // again. The stop is registered only after a start that worked.
    static const bool ready = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ready;
}

std::string address_text(const ENetAddress &address)
{
    // The "?" stays in the text when ENet cannot write the address.
    char name[64] = "?";
    enet_address_get_host_ip(&address, name, sizeof name);
    return std::string(name) + ":" + std::to_string(address.port);
}

} // namespace

uint64_t file_digest(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    state_hash h;
    // The length goes into the digest ahead of the bytes, so the size of the file counts as well
    // as its content.
    h.add(bytes.size());
    h.add_bytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return h.value();
}

net_link::~net_link()
{
    // A link still alive tells the other side at once, without waiting for an answer, and this
    // must come before the host is destroyed, because the peer belongs to it. Both tests matter:
    // host() and join() also destroy half-built links, with no peer or no ENet host.
    if (peer && state != link_phase::ENDED)
        enet_peer_disconnect_now(peer, GONE_PLAIN);
    if (enet)
        enet_host_destroy(enet);
}

std::unique_ptr<net_link> net_link::host(int port, net_hello mine, std::string &problem)
{
    if (!enet_ready()) {
        problem = "the network could not be started";
        return nullptr;
    }
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(port);
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    std::unique_ptr<net_link> link(new net_link);
    // Two peers: the one who plays, and room to refuse a second who tries.
    link->enet = enet_host_create(&address, 2, CHANNELS + 1, 0, 0);
    if (!link->enet) {
        problem = "cannot wait for a player on UDP port " + std::to_string(port) +
                  " (is another game using it? --port chooses another)";
        return nullptr;
    }
    link->is_host = true;
    link->mine = std::move(mine);
    return link;
}

std::unique_ptr<net_link> net_link::join(const std::string &host_name, int port, net_hello mine,
                                         std::string &problem, uint32_t protocol)
{
    if (!enet_ready()) {
        problem = "the network could not be started";
        return nullptr;
    }
    ENetAddress address;
    if (enet_address_set_host(&address, host_name.c_str()) != 0) {
        problem = "cannot find the host '" + host_name + "' (a host name or an IPv4 address)";
        return nullptr;
    }
    address.port = static_cast<enet_uint16>(port);
    std::unique_ptr<net_link> link(new net_link);
    link->enet = enet_host_create(nullptr, 1, CHANNELS + 1, 0, 0);
    if (!link->enet) {
        problem = "the network could not be started";
        return nullptr;
    }
    link->mine = std::move(mine);
    link->protocol = protocol;
    link->where = host_name + ":" + std::to_string(port);
    // This only begins the connect. Whether a host answers shows later in service(), as a connect
    // event or as the wait running out, so a link returned from here is still CONNECTING.
    link->peer = enet_host_connect(link->enet, &address, CHANNELS + 1, protocol);
    if (!link->peer) {
        problem = "cannot connect to " + link->where;
        return nullptr;
    }
    link->started = enet_time_get();
    return link;
}

int net_link::port() const
{
    // Asks the socket itself rather than remembering the argument of host(), since with port 0 the
    // system chose the number.
    ENetAddress address;
    if (!enet || enet_socket_get_address(enet->socket, &address) != 0)
        return 0;
    return address.port;
}

uint32_t net_link::round_trip_ms() const
{
    return peer ? peer->roundTripTime : 0;
}

uint32_t net_link::now() const
{
    return enet_time_get();
}

void net_link::service(uint32_t wait_ms)
{
    if (!enet)
        return;
    ENetEvent event;
    // Only this first call waits and does network traffic. The loop then takes the events already
    // queued with enet_host_check_events, which does neither, so one call of service() waits at
    // most once. An error (below 0) ends the loop like an empty queue.
    int got = enet_host_service(enet, &event, wait_ms);
    while (got > 0) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: handle_connect(event.peer, event.data); break;
        case ENET_EVENT_TYPE_DISCONNECT: handle_disconnect(event.peer, event.data); break;
        case ENET_EVENT_TYPE_RECEIVE:
            // The bytes belong to the ENet packet and are gone after the destroy below, so the
            // handler has to copy what it keeps.
            handle_packet(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_NONE: break;
        }
        got = enet_host_check_events(enet, &event);
    }
    // Only a join gives up; a host waits without limit. The unsigned difference stays right when
    // ENet's clock wraps past 2^32.
    if (state == link_phase::CONNECTING && !is_host && enet_time_get() - started > JOIN_WAIT_MS)
        end("no game answers at " + where + " (is a host waiting there, its UDP port open?)");
}

void net_link::handle_connect(ENetPeer *from, uint32_t data)
{
    if (state == link_phase::ENDED)
        return;
    if (is_host) {
        // The first player accepted keeps the place. The newcomer is refused without touching the
        // phase, and its later disconnect event is ignored because it is not `peer`.
        if (peer) {
            enet_peer_disconnect(from, GONE_BUSY);
            return;
        }
        if (data != NET_PROTOCOL_VERSION) {
            // The shift binds before the or: with version 2 the word is 1 | 2 << 8 = 513, from
            // which handle_disconnect gets the reason 513 & 0xff = 1 and the version 513 >> 8 = 2.
            // The flush sends it now, since the link ends here and the caller may stop calling
            // service().
            enet_peer_disconnect_later(from, GONE_OTHER_PROTOCOL | NET_PROTOCOL_VERSION << 8);
            enet_host_flush(enet);
            state = link_phase::ENDED;
            why = "a player from " + address_text(from->address) + " speaks network protocol " +
                  std::to_string(data) + ", this game " + std::to_string(NET_PROTOCOL_VERSION) +
                  ": both need the same version of veltrano; no game";
            return;
        }
        peer = from;
    }
    if (from != peer)
        return;
    // Both sides come through here and greet without waiting for each other. READY follows only
    // when the other's greeting has been checked in handle_hello.
    state = link_phase::GREETING;
    net_message hello;
    hello.kind = message_kind::HELLO;
    hello.hello = mine;
    send_reliable(encode_message(hello));
}

void net_link::handle_disconnect(ENetPeer *from, uint32_t data)
{
    // After a LEAVE message or an end on this side the phase is already ENDED, so the disconnect
    // that follows cannot replace the more exact reason with a general one.
    if (from != peer || state == link_phase::ENDED)
        return;
    peer = nullptr;
    state = link_phase::ENDED;
    switch (data & 0xff) {
    case GONE_OTHER_PROTOCOL:
        why = "the game at " + where + " speaks network protocol " + std::to_string(data >> 8) + ", this one " +
              std::to_string(protocol) + ": both need the same version of veltrano; no game";
        break;
    case GONE_BUSY: why = "the game at " + where + " is playing with someone else"; break;
    default:
        if (why.empty())
            why = is_host || !where.empty() ? "the other player left the game" : "the connection ended";
        break;
    }
}

// Counts by the text of the reason, compared as a string and not by pointer, and keeps the reasons
// in the order they first came up. Two malformed messages and one stray packet give "network: 3
// packets dropped (2 malformed message, 1 from no player)".
void net_link::drop(const char *what)
{
    dropped_count++;
    for (auto &kind : dropped_by_kind)
        if (kind.first == what) {
            kind.second++;
            return;
        }
    dropped_by_kind.emplace_back(what, 1);
}

std::string net_link::dropped_line() const
{
    if (dropped_count == 0)
        return "";
    std::string line = "network: " + std::to_string(dropped_count) + " packet" + (dropped_count == 1 ? "" : "s") +
                       " dropped (";
    for (size_t i = 0; i < dropped_by_kind.size(); i++)
        line += (i ? ", " : "") + std::to_string(dropped_by_kind[i].second) + " " + dropped_by_kind[i].first;
    return line + ")";
}

void net_link::handle_packet(ENetPeer *from, int channel, const uint8_t *data, size_t size)
{
    if (from != peer || state == link_phase::ENDED || state == link_phase::CONNECTING) {
        drop("from no player");
        return;
    }
    if (channel == CHANNEL_INPUTS) {
        input_packet packet;
        const packet_fault fault = decode_input_packet(data, size, packet);
        if (fault != packet_fault::NONE) {
            drop(packet_fault_text(fault));
            return;
        }
        // Channels are not ordered against each other, so inputs can overtake the greeting on the
        // reliable channel. Dropping them loses nothing: they stay unacknowledged and are sent
        // again.
        if (state != link_phase::READY) {
            drop("inputs before the greeting");
            return;
        }
        // Any well-formed input packet resets the timer, even one with no new frame. Messages on
        // the reliable channel do not.
        last_heard = enet_time_get();
        // Takes only the next missing frame, so the history has no gaps and a stored input is not
        // overwritten. With 10 frames held, a packet of frames 7 to 11 adds 10 and 11; one that
        // starts at 12 adds nothing, and the ack of 10 makes the sender go back.
        for (size_t i = 0; i < packet.inputs.size(); i++)
            if (packet.first_frame + i == remote.size())
                remote.push_back(packet.inputs[i]);
        // The ack only moves forward, so a late packet with an older one changes nothing. It is
        // cut to the frames that exist here, because send_inputs takes it as an index into
        // `local`.
        if (packet.ack > local_acked)
            local_acked = packet.ack < local.size() ? packet.ack : static_cast<uint32_t>(local.size());
        return;
    }
    net_message message;
    if (channel != CHANNEL_RELIABLE || !decode_message(data, size, message)) {
        drop(channel != CHANNEL_RELIABLE ? "on no channel of ours" : "malformed message");
        return;
    }
    switch (message.kind) {
    case message_kind::HELLO: handle_hello(message.hello); break;
    case message_kind::DIGEST: digests.emplace_back(message.frame, message.digest); break;
    case message_kind::STATE:
        // Only the first state is kept, so the pointer their_state() gave out keeps pointing at
        // the same content.
        if (!has_their_state) {
            their_state_sent = std::move(message.state);
            has_their_state = true;
        }
        break;
    case message_kind::LEAVE:
        state = link_phase::ENDED;
        why = message.reason == leave_reason::DESYNC   ? "the other game's state differed from this one's"
              : message.reason == leave_reason::LEVELS ? ENDED_ON_LEVELS
                                                       : "the other player left the game";
        break;
    }
}

void net_link::handle_hello(const net_hello &hello)
{
    // A second greeting is ignored, so the agreed data cannot change once the game runs.
    if (state != link_phase::GREETING)
        return;
    their_hello = hello;
    // Both sides hold both players' slot files now, and check them alike.
    const std::string refused =
        refused_slot_line(is_host ? mine.slots : hello.slots, is_host ? hello.slots : mine.slots);
    // The version is compared first, then the data file, then the slot files, so of several
    // differences only the first is reported.
    if (hello.game_version != mine.game_version) {
        end("the other player has veltrano " + printable_text(hello.game_version) + ", this is " +
            printable_text(mine.game_version) + ": both need the same version; no game");
    } else if (hello.datafile_digest != mine.datafile_digest) {
        char text[96];
        std::snprintf(text, sizeof text, "%016llx, this one's %016llx",
                      static_cast<unsigned long long>(hello.datafile_digest),
                      static_cast<unsigned long long>(mine.datafile_digest));
        end(std::string("the other player's veltrano.dat differs from this one (digest ") + text +
            "): both need the same game files; no game");
    } else if (!refused.empty()) {
        end(refused);
    } else {
        state = link_phase::READY;
    }
}

void net_link::send_reliable(const std::string &bytes)
{
    // Without a peer the message is silently discarded. enet_peer_send takes over the packet when
    // it succeeds; only on failure is it still ours to destroy.
    if (!peer)
        return;
    ENetPacket *packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, CHANNEL_RELIABLE, packet) != 0)
        enet_packet_destroy(packet);
}

void net_link::add_local_input(uint16_t input)
{
    // Masked before it is stored, so local_input() gives this machine the same word the other one
    // receives.
    local.push_back(input & NET_INPUT_MASK);
}

void net_link::send_inputs()
{
    if (!peer || state != link_phase::READY || local.empty())
        return;
    input_packet packet;
    // With 8 frames stored and 5 acknowledged this sends 5, 6 and 7; with all 8 acknowledged it
    // sends 7 again. The test for an empty `local` above keeps size() - 1 from wrapping.
    packet.first_frame = local_acked < local.size() ? local_acked : static_cast<uint32_t>(local.size() - 1);
    packet.ack = static_cast<uint32_t>(remote.size());
    // A longer backlog goes out oldest first, 64 at a time: with 100 stored and 20 acknowledged,
    // frames 20 to 83. The rest has to wait until the ack moves on.
    for (uint32_t f = packet.first_frame; f < local.size() && packet.inputs.size() < MAX_INPUTS_PER_PACKET; f++)
        packet.inputs.push_back(local[f]);
    const std::string bytes = encode_input_packet(packet);
    ENetPacket *p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_UNSEQUENCED);
    if (enet_peer_send(peer, CHANNEL_INPUTS, p) != 0)
        enet_packet_destroy(p);
}

void net_link::send_raw(int channel, const std::string &bytes)
{
    if (!peer)
        return;
    ENetPacket *p = enet_packet_create(bytes.data(), bytes.size(), channel == CHANNEL_INPUTS ? 0 : ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), p) != 0)
        enet_packet_destroy(p);
}

void net_link::send_digest(uint32_t frame, uint64_t digest)
{
    net_message message;
    message.kind = message_kind::DIGEST;
    message.frame = frame;
    message.digest = digest;
    send_reliable(encode_message(message));
}

void net_link::send_state(const net_state &state)
{
    net_message message;
    message.kind = message_kind::STATE;
    message.state = state;
    send_reliable(encode_message(message));
}

std::vector<std::pair<uint32_t, uint64_t>> net_link::take_digests()
{
    std::vector<std::pair<uint32_t, uint64_t>> taken;
    // The swap empties the stored list, so each digest is handed out once.
    taken.swap(digests);
    return taken;
}

void net_link::leave(leave_reason reason, const std::string &line)
{
    if (peer && state != link_phase::ENDED) {
        net_message message;
        message.kind = message_kind::LEAVE;
        message.reason = reason;
        send_reliable(encode_message(message));
        // Disconnects only after the queued packets have gone out; an immediate disconnect would
        // throw away the LEAVE message just queued.
        enet_peer_disconnect_later(peer, GONE_PLAIN);
        // A little while for the message and the disconnect to go out.
        const uint32_t until = enet_time_get() + 300;
        ENetEvent event;
        // Runs ENet directly, not through service(), so nothing that arrives now reaches the
        // handlers. It blocks for about 300 ms at most, in steps of 20 ms, and stops early once
        // the disconnect is confirmed.
        while (enet_time_get() < until && enet_host_service(enet, &event, 20) >= 0)
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                break;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
    }
    peer = nullptr;
    state = link_phase::ENDED;
    why = line;
}

void net_link::end(const std::string &line)
{
    // Unlike leave() this flushes once and does not wait, so it can be called from inside a
    // handler. Clearing `peer` makes the handlers ignore whatever this peer still sends.
    if (peer)
        enet_peer_disconnect_later(peer, GONE_PLAIN);
    if (enet)
        enet_host_flush(enet);
    peer = nullptr;
    state = link_phase::ENDED;
    why = line;
}

void net_link::start_timer()
{
    timer_running = true;
    // Starts from now, so the time spent waiting before the game does not count as silence.
    last_heard = enet_time_get();
}

uint32_t net_link::silent_for() const
{
    return timer_running ? enet_time_get() - last_heard : 0;
}
