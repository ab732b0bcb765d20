// The online duel's options (--host, --join HOST[:PORT], --join-saved,
// --port N) and [network] of veltrano.cfg: good values, bad ones (one line or
// one warning each), and the combinations that cannot be.

#include "config/command_line.h"
#include "config/network_choice.h"
#include "config/settings.h"
#include "front_door_fixture.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs tables of inputs through the command line parser and the settings reader and compares what
// comes out, one test for each. The command line test hands word lists to parse(), checks the
// options or the refusal, then searches the usage text. The settings test reads the default text
// back first, then short [network] sections. A mistake ends differently in the two: a bad command
// line is refused with leave_usage, while a bad setting leaves the default in force and adds a
// warning. A failed ASSERT ends its whole test, so later rows go untried.
TEST(command_line, online_duel_options_and_their_mistakes)
{
    struct good {
        std::vector<const char *> words;
        bool host;
        const char *join;
        // join_port comes from the end of --join and port from --port; 0 means the words gave
        // none. "box:65535" with --port 1 must yield 65535 and 1, so neither may overwrite the
        // other.
        int join_port, port;
        bool saved;
    } goods[] = {
        {{"--host"}, true, "", 0, 0, false},
        {{"--host", "--port", "4000"}, true, "", 0, 4000, false},
        {{"--join", "192.168.1.20"}, false, "192.168.1.20", 0, 0, false},
        {{"--join=game.example.org:31000"}, false, "game.example.org", 31000, 0, false},
        {{"--join", "box:65535", "--port", "1"}, false, "box", 65535, 1, false},
        {{"--join-saved", "--window"}, false, "", 0, 0, true},
        {{"--host", "--record", "x.rec"}, true, "", 0, 0, false},
    };
    for (const good &g : goods) {
        SCOPED_TRACE(g.words[0]);
        parsed p = parse(g.words);
        ASSERT_EQ(p.outcome, command_outcome::play) << p.message;
        EXPECT_EQ(p.options.host, g.host);
        EXPECT_EQ(p.options.join, g.join);
        EXPECT_EQ(p.options.join_port, g.join_port);
        EXPECT_EQ(p.options.port, g.port);
        EXPECT_EQ(p.options.join_saved, g.saved);
    }
    struct bad {
        std::vector<const char *> words;
        // A piece of the message, not all of it, so wording around it may change.
        const char *named;
    } bads[] = {
        {{"--port", "0"}, "--port 0 is not a UDP port (1 to 65535)"},
        {{"--host", "--port", "65536"}, "--port 65536 is not a UDP port"},
        {{"--host", "--port", "80x"}, "--port 80x is not a UDP port"},
        {{"--join", ":24780"}, "--join :24780 names no host"},
        {{"--join", "box:"}, "--join box: has a port that is not a UDP port"},
        {{"--join", "fe80::1"}, "more than one ':' (ENet 1.3 speaks IPv4 only"},
        {{"--join"}, "--join needs HOST[:PORT]"},
        {{"--host", "--join", "box"}, "--host, --join and --join-saved cannot be used together"},
        {{"--join-saved", "--host"}, "cannot be used together"},
        {{"--port", "4000"}, "--port goes only with --host, --join or --join-saved"},
        {{"--host", "--replay", "x.rec"}, "leave out --replay"},
        {{"--join", "box", "--replay-info", "x.rec"}, "not played beside a replay"},
        {{"--host=1"}, "--host takes no value"},
    };
    for (const bad &b : bads) {
        parsed p = parse(b.words);
        EXPECT_EQ(p.outcome, command_outcome::leave_usage) << b.words[0];
        EXPECT_NE(p.message.find(b.named), std::string::npos) << b.words[0] << ": " << p.message;
        // The first newline must be the last character: one line, properly ended. An empty message
        // would pass here, since 0 - 1 wraps round to npos, but the check above already fails it.
        EXPECT_EQ(p.message.find('\n'), p.message.size() - 1) << p.message;
    }
    const std::string help = usage_text("");
    for (const char *word : {"--host", "--join HOST[:PORT]", "--join-saved", "--port N", "no IPv6", "no relay",
                             "forwards its one UDP port", "24780"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// TEST_F names the suite after its fixture class, so the empty subclass gives these tests a suite
// of their own.
class network_settings_file : public settings_folder {};

TEST_F(network_settings_file, settings_network_section_takes_each_value_or_warns_once_and_keeps_the_default)
{
    settings_reading got = read_text(default_settings_text());
    // The streamed text is evaluated only when the check fails, so warnings[0] is never read from
    // an empty list.
    EXPECT_TRUE(got.warnings.empty()) << got.warnings[0];
    EXPECT_EQ(got.network.port, DEFAULT_NET_PORT);
    EXPECT_EQ(got.network.join, "");
    EXPECT_EQ(got.network.input_delay, DEFAULT_INPUT_DELAY);
    EXPECT_GT(DEFAULT_NET_PORT, 1024);
    EXPECT_LE(DEFAULT_INPUT_DELAY, 1);

    struct row {
        const char *lines;
        int port;
        const char *join;
        int delay;
        const char *warning;   // "" for none
    } rows[] = {
        {"port = 31000\njoin = 10.0.0.2:31000\ninput_delay = 0\n", 31000, "10.0.0.2:31000", 0, ""},
        {"Port = 1025\nJOIN = box\n", 1025, "box", DEFAULT_INPUT_DELAY, ""},
        {"port = 70000\n", DEFAULT_NET_PORT, "", DEFAULT_INPUT_DELAY,
         ":2: port = 70000 is not a UDP port (1 to 65535); using the default, port = 24780"},
        {"join = :80\n", DEFAULT_NET_PORT, "", DEFAULT_INPUT_DELAY, ":2: join = :80 names no host"},
        {"input_delay = 9\n", DEFAULT_NET_PORT, "", DEFAULT_INPUT_DELAY,
         ":2: input_delay = 9 is not a number of frames from 0 to 4; using the default, input_delay = 0"},
        {"relay = yes\n", DEFAULT_NET_PORT, "", DEFAULT_INPUT_DELAY, ":2: unknown setting \"relay\" in [network]"},
    };
    for (const row &r : rows) {
        got = read_text(std::string("[network]\n") + r.lines);
        EXPECT_EQ(got.network.port, r.port) << r.lines;
        EXPECT_EQ(got.network.join, r.join) << r.lines;
        EXPECT_EQ(got.network.input_delay, r.delay) << r.lines;
        if (*r.warning) {
            ASSERT_EQ(got.warnings.size(), 1u) << r.lines;
            // rfind from position 0 can match only at the start, so this asks whether the warning
            // begins with the file's path, the line number and the row's text.
            EXPECT_EQ(got.warnings[0].rfind(path + r.warning, 0), 0u) << got.warnings[0];
        } else {
            EXPECT_TRUE(got.warnings.empty()) << r.lines << got.warnings[0];
        }
    }
}

} // namespace
