// The connection on 127.0.0.1: the handshake and its refusals, a join that
// finds no host or no name, inputs through a lossy relay arriving whole and
// in order, the timer on the other side's silence, and packets that are not
// ours dropped and counted. Every wait is bounded.

#include "net/link.h"
#include "net_relay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

net_hello hello(const std::string &version = "1.0.0", uint64_t digest = 0x1234)
{
    net_hello h;
    h.game_version = version;
    h.datafile_digest = digest;
    h.slots = {"slot one", "", "third"};
    return h;
}

// A greeting whose slot files are these.
net_hello hello_with_slots(std::vector<std::string> slots)
{
    net_hello h = hello();
    h.slots = std::move(slots);
    return h;
}

// A slot file: firepower, defence, shield and laser at their places, the rest 0.
std::string slot_file(int firepower, int defence, int shield, int laser)
{
    std::string bytes(18, '\0');
    const int at[4] = {8, 10, 14, 16}, values[4] = {firepower, defence, shield, laser};
    for (int i = 0; i < 4; i++) {
        bytes[at[i]] = static_cast<char>(values[i] & 0xff);
        bytes[at[i] + 1] = static_cast<char>((values[i] >> 8) & 0xff);
    }
    return bytes;
}

// Services the links (and the relay) until `done` or `limit_ms`; true when done.
bool pump_until(std::initializer_list<net_link *> links, lossy_relay *relay, int limit_ms,
                const std::function<bool()> &done)
{
    const auto until = clock_type::now() + std::chrono::milliseconds(limit_ms);
    while (clock_type::now() < until) {
        for (net_link *l : links)
            if (l)
                l->service(1);
        if (relay)
            relay->pump();
        if (done())
            return true;
    }
    return false;
}

// A UDP port that nothing listens on (bound, read, closed again).
int free_port()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

struct pair_of_links {
    std::unique_ptr<net_link> host, join;
    std::string problem;

    pair_of_links(net_hello host_hello, net_hello join_hello, uint32_t protocol = NET_PROTOCOL_VERSION,
                  lossy_relay *relay = nullptr, const relay_faults *faults = nullptr)
    {
        host = net_link::host(0, std::move(host_hello), problem);
        if (!host)
            return;
        if (faults) {
            own_relay = std::make_unique<lossy_relay>(host->port(), *faults);
            relay = own_relay.get();
        }
        this->relay = relay;
        join = net_link::join("127.0.0.1", relay ? relay->port() : host->port(), std::move(join_hello), problem,
                              protocol);
    }
    bool both(link_phase phase) const { return host->phase() == phase && join->phase() == phase; }
    bool settle(int limit_ms, link_phase phase)
    {
        return pump_until({host.get(), join.get()}, relay, limit_ms, [&] { return both(phase); });
    }
    std::unique_ptr<lossy_relay> own_relay;
    lossy_relay *relay = nullptr;
};

TEST(net_link, greeting_agrees_and_carries_the_slot_files)
{
    pair_of_links links(hello(), hello());
    ASSERT_TRUE(links.host && links.join) << links.problem;
    ASSERT_TRUE(links.settle(3000, link_phase::READY));
    EXPECT_TRUE(links.host->hosting());
    EXPECT_FALSE(links.join->hosting());
    EXPECT_EQ(links.host->theirs().slots, hello().slots);
    EXPECT_EQ(links.join->theirs().game_version, "1.0.0");
}

// Each refusal: one clear line on both sides and no game.
TEST(net_link, a_difference_in_the_handshake_is_one_line_on_both_sides_and_no_game)
{
    struct row {
        const char *what;
        uint32_t protocol;
        net_hello join_hello;
        std::string host_says, join_says;
    } rows[] = {
        {"protocol", NET_PROTOCOL_VERSION + 1, hello(),
         "speaks network protocol " + std::to_string(NET_PROTOCOL_VERSION + 1) + ", this game " +
             std::to_string(NET_PROTOCOL_VERSION),
         "speaks network protocol " + std::to_string(NET_PROTOCOL_VERSION) + ", this one " +
             std::to_string(NET_PROTOCOL_VERSION + 1)},
        {"game version", NET_PROTOCOL_VERSION, hello("1.0.1"), "the other player has veltrano 1.0.1, this is 1.0.0",
         "the other player has veltrano 1.0.0, this is 1.0.1"},
        {"datafile", NET_PROTOCOL_VERSION, hello("1.0.0", 0x9999), "veltrano.dat differs", "veltrano.dat differs"},
        // The other side's version goes to the screen and the log only as printable letters.
        {"a version with control bytes", NET_PROTOCOL_VERSION, hello("1.0\x1b[2J\r\nX\xc3\xa4"),
         "the other player has veltrano 1.0?[2J??X??, this is 1.0.0",
         "the other player has veltrano 1.0.0, this is 1.0?[2J??X??"},
        // Both sides check both players' slot files alike: the same line on both.
        {"a slot file no campaign makes", NET_PROTOCOL_VERSION,
         hello_with_slots({slot_file(30, 40, 1, 0), slot_file(32767, 50, 0, 0)}),
         "the joining player's slot 2 holds firepower 32767, more than a campaign can buy (158 at most); no game",
         "the joining player's slot 2 holds firepower 32767, more than a campaign can buy (158 at most); no game"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        pair_of_links links(hello(), r.join_hello, r.protocol);
        ASSERT_TRUE(links.host && links.join) << links.problem;
        ASSERT_TRUE(links.settle(3000, link_phase::ENDED))
            << "host " << static_cast<int>(links.host->phase()) << ", join " << static_cast<int>(links.join->phase());
        EXPECT_NE(links.host->ended_why().find(r.host_says), std::string::npos) << links.host->ended_why();
        EXPECT_NE(links.join->ended_why().find(r.join_says), std::string::npos) << links.join->ended_why();
        EXPECT_NE(links.host->ended_why().find("no game"), std::string::npos);
        for (const net_link *side : {links.host.get(), links.join.get()})
            for (char c : side->ended_why())
                EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << side->ended_why();
    }
    // The host's own slot file is checked as the other's is, on both sides.
    pair_of_links links(hello_with_slots({"", "", slot_file(10, 50, 2, 0)}), hello());
    ASSERT_TRUE(links.host && links.join) << links.problem;
    ASSERT_TRUE(links.settle(3000, link_phase::ENDED));
    const std::string line = "the host's slot 3 holds shield 2, where a campaign writes only 0 or 1; no game";
    EXPECT_EQ(links.host->ended_why(), line);
    EXPECT_EQ(links.join->ended_why(), line);
}

TEST(net_link, a_join_without_a_host_says_so_within_five_seconds)
{
    const auto started = clock_type::now();
    std::string problem;
    std::unique_ptr<net_link> join = net_link::join("127.0.0.1", free_port(), hello(), problem);
    ASSERT_TRUE(join) << problem;
    ASSERT_TRUE(pump_until({join.get()}, nullptr, 6000, [&] { return join->phase() == link_phase::ENDED; }));
    EXPECT_LT(clock_type::now() - started, std::chrono::seconds(5));
    EXPECT_NE(join->ended_why().find("no game answers at 127.0.0.1:"), std::string::npos) << join->ended_why();
}

TEST(net_link, a_host_name_that_does_not_resolve_says_so_within_two_seconds)
{
    const auto started = clock_type::now();
    std::string problem;
    std::unique_ptr<net_link> join = net_link::join("no-such-host.invalid", DEFAULT_NET_PORT, hello(), problem);
    EXPECT_FALSE(join);
    EXPECT_LT(clock_type::now() - started, std::chrono::seconds(2));
    EXPECT_NE(problem.find("cannot find the host 'no-such-host.invalid'"), std::string::npos) << problem;
}

// Both sides send a frame's input at a time through a relay that loses a
// fifth, doubles some and reorders by its jitter: each ends up with every
// input of the other, in order, and none changed.
TEST(net_link, inputs_arrive_whole_and_in_order_through_a_lossy_relay)
{
    relay_faults faults;
    faults.delay_ms = 15;
    faults.jitter_ms = 20;
    faults.loss = 0.2;
    faults.duplicate = 0.1;
    faults.seed = 7;
    pair_of_links links(hello(), hello(), NET_PROTOCOL_VERSION, nullptr, &faults);
    ASSERT_TRUE(links.host && links.join) << links.problem;
    ASSERT_TRUE(links.settle(4000, link_phase::READY));
    std::mt19937 random(3);
    std::vector<uint16_t> sent[2];
    constexpr uint32_t FRAMES = 400;
    net_link *side[2] = {links.host.get(), links.join.get()};
    const auto until = clock_type::now() + std::chrono::seconds(15);
    while (clock_type::now() < until &&
           (side[0]->remote_frames() < FRAMES || side[1]->remote_frames() < FRAMES)) {
        for (int s = 0; s < 2; s++) {
            // No side runs more than 40 frames ahead of what it heard, as the game waits.
            if (side[s]->local_frames() < FRAMES && side[s]->local_frames() < side[s]->remote_frames() + 40) {
                const uint16_t input = static_cast<uint16_t>(random() & NET_INPUT_MASK);
                sent[s].push_back(input);
                side[s]->add_local_input(input);
            }
            side[s]->send_inputs();
        }
        pump_until({side[0], side[1]}, links.relay, 2, [] { return false; });
    }
    ASSERT_GT(links.relay->lost, 10u);
    ASSERT_GT(links.relay->doubled, 5u);
    for (int s = 0; s < 2; s++) {
        SCOPED_TRACE(s);
        ASSERT_EQ(side[1 - s]->remote_frames(), FRAMES);
        for (uint32_t f = 0; f < FRAMES; f++)
            ASSERT_EQ(side[1 - s]->remote_input(f), sent[s][f]) << "frame " << f;
        EXPECT_EQ(side[s]->dropped(), 0u) << side[s]->dropped_line();
    }
}

// The timer on the last input: silent while inputs come, counting from the
// last one when the other side goes quiet.
TEST(net_link, the_timer_counts_from_the_other_sides_last_input)
{
    pair_of_links links(hello(), hello());
    ASSERT_TRUE(links.host && links.join) << links.problem;
    ASSERT_TRUE(links.settle(3000, link_phase::READY));
    links.host->start_timer();
    links.join->add_local_input(1);
    for (int i = 0; i < 20; i++) {
        links.join->send_inputs();
        pump_until({links.host.get(), links.join.get()}, nullptr, 10, [] { return false; });
    }
    EXPECT_LT(links.host->silent_for(), 100u);
    // The joining side keeps ENet alive but sends no input.
    pump_until({links.host.get(), links.join.get()}, nullptr, 1200, [] { return false; });
    EXPECT_GE(links.host->silent_for(), SILENCE_MARK_MS);
    EXPECT_EQ(links.host->phase(), link_phase::READY);
}

TEST(net_link, packets_that_are_not_ours_are_dropped_and_counted)
{
    pair_of_links links(hello(), hello());
    ASSERT_TRUE(links.host && links.join) << links.problem;
    ASSERT_TRUE(links.settle(3000, link_phase::READY));
    input_packet good;
    good.first_frame = 0;
    good.inputs = {5};
    std::string cut = encode_input_packet(good);
    cut.pop_back();
    links.join->send_raw(1, cut);                                  // cut short
    links.join->send_raw(1, "GET / HTTP/1.0\r\n");                 // foreign
    links.join->send_raw(1, encode_input_packet(good) + "x");      // too long
    links.join->send_raw(0, "VN\x07");                             // no message of ours
    links.join->send_raw(2, encode_input_packet(good));            // no channel of ours
    links.join->send_raw(1, encode_input_packet(good));            // and one that is fine
    ASSERT_TRUE(pump_until({links.host.get(), links.join.get()}, nullptr, 2000,
                           [&] { return links.host->remote_frames() == 1 && links.host->dropped() == 5; }))
        << links.host->dropped_line();
    EXPECT_EQ(links.host->remote_input(0), 5);
    EXPECT_EQ(links.host->phase(), link_phase::READY);
    const std::string line = links.host->dropped_line();
    for (const char *kind : {"5 packets dropped", "1 cut short", "1 foreign bytes", "1 too long", "1 malformed message",
                             "1 on no channel of ours"})
        EXPECT_NE(line.find(kind), std::string::npos) << line;
}

} // namespace
