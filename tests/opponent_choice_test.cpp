// Who plays the duel's second player: --opponent on the command line and the
// opponent line of [duel] in veltrano.cfg, good values and bad ones (one
// warning each, and the game plays with the default).

#include "config/command_line.h"
#include "config/opponent_choice.h"
#include "config/settings.h"
#include "front_door_fixture.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A value as written, what the game plays with, and the warning's end ("" for none).
struct opponent_case {
    const char *value;
    opponent_level level;
    const char *warning;
};

const opponent_case CASES[] = {
    {"person", OPPONENT_PERSON, ""},
    {"computer", OPPONENT_MITTEL, ""},
    {"computer:leicht", OPPONENT_LEICHT, ""},
    {"computer:mittel", OPPONENT_MITTEL, ""},
    {"computer:schwer", OPPONENT_SCHWER, ""},
    {"Computer:Schwer", OPPONENT_SCHWER, ""},
    // A level that is none: the computer at its default level.
    {"computer:hard", OPPONENT_MITTEL, "names no level of the computer (leicht, mittel or schwer); using computer:mittel"},
    {"computer:", OPPONENT_MITTEL, "names no level of the computer (leicht, mittel or schwer); using computer:mittel"},
    // Anything else: the person, as without the option.
    {"robot", OPPONENT_PERSON, "is neither person nor computer[:LEVEL]; using person"},
    {"computerschwer", OPPONENT_PERSON, "is neither person nor computer[:LEVEL]; using person"},
};

TEST(opponent_choice, the_option_takes_each_value_or_warns_once_and_uses_the_default)
{
    for (const opponent_case &c : CASES) {
        command_options options;
        std::string message;
        const char *words[] = {"veltrano", "--opponent", c.value, "--window"};
        ASSERT_EQ(parse_command_line(4, words, options, message), command_outcome::play) << c.value << ": " << message;
        EXPECT_EQ(options.opponent, c.level) << c.value;
        const std::string expected = *c.warning ? std::string("--opponent ") + c.value + " " + c.warning : "";
        EXPECT_EQ(options.opponent_warning, expected) << c.value;
        // The other options still count.
        EXPECT_EQ(options.fullscreen, 0) << c.value;
    }
    // Without the option the settings file decides; "--opponent=WHO" works too; the last one counts.
    command_options options;
    std::string message;
    const char *none[] = {"veltrano"};
    ASSERT_EQ(parse_command_line(1, none, options, message), command_outcome::play);
    EXPECT_EQ(options.opponent, -1);
    const char *twice[] = {"veltrano", "--opponent=robot", "--opponent=computer:leicht"};
    ASSERT_EQ(parse_command_line(3, twice, options, message), command_outcome::play);
    EXPECT_EQ(options.opponent, OPPONENT_LEICHT);
    EXPECT_EQ(options.opponent_warning, "");
    // A missing value is a mistake of the command line, as for every option.
    command_options missing;
    const char *bare[] = {"veltrano", "--opponent"};
    EXPECT_EQ(parse_command_line(2, bare, missing, message), command_outcome::leave_usage);
    EXPECT_NE(usage_text("").find("--opponent WHO"), std::string::npos);
}

class duel_settings : public settings_folder {};

TEST_F(duel_settings, the_opponent_line_takes_each_value_or_warns_once_and_uses_the_default)
{
    for (const opponent_case &c : CASES) {
        // The line after a setting of another section, which still counts.
        settings_reading got = read_text(std::string("[display]\nscale = 2\n\n[duel]\nopponent = ") + c.value + "\n");
        EXPECT_EQ(got.opponent, c.level) << c.value;
        EXPECT_EQ(got.settings.scale, 2) << c.value;
        if (*c.warning) {
            ASSERT_EQ(got.warnings.size(), 1u) << c.value;
            EXPECT_EQ(got.warnings[0], path + ":5: opponent = " + c.value + " " + c.warning) << c.value;
        } else {
            EXPECT_TRUE(got.warnings.empty()) << c.value << ": " << got.warnings[0];
        }
    }
}

TEST_F(duel_settings, the_default_file_has_the_person_and_other_mistakes_warn_once)
{
    settings_reading got = read_text(default_settings_text());
    EXPECT_TRUE(got.warnings.empty()) << got.warnings[0];
    EXPECT_EQ(got.opponent, OPPONENT_PERSON);
    EXPECT_NE(default_settings_text().find("\n[duel]\n"), std::string::npos);
    EXPECT_NE(default_settings_text().find("\nopponent = person\n"), std::string::npos);

    struct row {
        const char *text;
        opponent_level level;
        const char *warning;
    };
    const row rows[] = {
        {"[duel]\nopponent =\n", OPPONENT_PERSON, ":2: opponent has no value; using the default, opponent = person"},
        {"[duel]\nopponent computer\n", OPPONENT_PERSON,
         ":2: not a \"name = value\" line; using the default, opponent = person"},
        {"[duel]\nopponent = computer:schwer\nopponent = person\n", OPPONENT_SCHWER,
         ":3: opponent is set again in [duel]; line 2 counts"},
        {"[duel]\nrival = computer\n", OPPONENT_PERSON, ":2: unknown setting \"rival\" in [duel]; ignored"},
        {"[Duel]\nOpponent = computer:leicht\n[colours]\n", OPPONENT_LEICHT, ":3: unknown section [colours]; its lines are ignored"},
    };
    for (const row &r : rows) {
        got = read_text(r.text);
        EXPECT_EQ(got.opponent, r.level) << r.text;
        ASSERT_EQ(got.warnings.size(), 1u) << r.text;
        EXPECT_EQ(got.warnings[0], path + r.warning) << r.text;
    }
}

} // namespace
