// The desktop program's command line, read into its options record.

#include "config/command_line.h"
#include "front_door_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each row is parsed on its own and compared with the whole options record, so an option that
// disturbs a field it does not own fails here too. The defaulted members let a row stop at the
// last value that matters to it.
TEST(command_line, options_and_their_combinations)
{
    struct row {
        std::vector<const char *> words;
        int fullscreen;   // -1: left to the settings file
        int scale;        // 0: left to the settings file
        // Left empty, the text is not compared at all; the row for "--scale 2" therefore checks
        // only the number.
        const char *scale_text = "";   // N as given
        const char *config = "";       // a relative one from the current folder
        bool print_settings = false;
    };
    // The number and its text can differ: digits too long for a 64-bit integer give 10000 while
    // the text keeps them all, and "007" gives 7 but stays "007".
    const row rows[] = {
        {{}, -1, 0},
        {{"--fullscreen"}, 1, 0},
        {{"--window"}, 0, 0},
        {{"--scale", "2"}, -1, 2},
        {{"--scale=3"}, -1, 3},
        {{"--scale", "1"}, -1, 1},
        // More than any desktop holds is kept for the window to cap, with its line.
        {{"--scale", "99"}, -1, 99},
        {{"--scale", "99999999999999999999999"}, -1, 10000, "99999999999999999999999"},
        {{"--scale=007"}, -1, 7, "007"},
        {{"--fullscreen", "--scale", "2"}, 1, 2},
        // The last of two choices counts.
        {{"--fullscreen", "--window"}, 0, 0},
        {{"--window", "--fullscreen"}, 1, 0},
        {{"--scale", "4", "--scale", "2"}, -1, 2},
        {{"--config", "/etc/mine.cfg"}, -1, 0, "", "/etc/mine.cfg"},
        {{"--config=my.cfg", "--window"}, 0, 0, "", "my.cfg"},
        {{"--print-settings", "--scale", "3"}, -1, 3, "3", "", true},
        {{"--config", "a.cfg", "--print-settings"}, -1, 0, "", "a.cfg", true},
    };
    // Relative names are expected under the folder the test runs in, so the rows hold wherever it
    // is started.
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (const row &r : rows) {
        parsed p = parse(r.words);
        // The first row has no words, and indexing an empty vector is undefined.
        std::string what = r.words.empty() ? "(none)" : r.words[0];
        EXPECT_EQ(p.outcome, command_outcome::play) << what;
        EXPECT_EQ(p.options.fullscreen, r.fullscreen) << what;
        EXPECT_EQ(p.options.scale, r.scale) << what;
        if (*r.scale_text) {
            EXPECT_EQ(p.options.scale_text, r.scale_text) << what;
        }
        std::string config = r.config;
        // An absolute path must come back unchanged, and without --config the option must stay
        // empty rather than become the current folder. Started in /tmp, "my.cfg" is expected as
        // "/tmp/my.cfg".
        if (!config.empty() && config[0] != '/')
            config = std::string(here) + "/" + config;
        EXPECT_EQ(p.options.config, config) << what;
        EXPECT_EQ(p.options.print_settings, r.print_settings) << what;
        EXPECT_EQ(p.message, "") << what;
    }
}

TEST(command_line, help_and_version_leave_with_their_text)
{
    for (const char *help : {"-h", "--help"}) {
        // Help stands between valid options to show that neither those before it nor those after
        // it turn the outcome back into play.
        parsed p = parse({"--fullscreen", help, "--scale", "2"});
        EXPECT_EQ(p.outcome, command_outcome::leave_ok) << help;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(p.message.rfind("Usage: veltrano", 0), 0u) << p.message;
        // Every option has its line, and the files and controls are named.
        for (const char *word : {"--help", "--version", "--fullscreen", "--window", "--scale N", "--record FILE",
                                 "--replay FILE", "--fast", "--check DIGEST", "--config FILE", "--print-settings",
                                 "veltrano.cfg", "slot1.dat", "log.txt", "Space", "Right Shift", "F11",
                                 "Space pauses and resumes", "Escape ends it", "man veltrano"})
            EXPECT_NE(p.message.find(word), std::string::npos) << word;
        // Every line fits a terminal of 80 columns.
        std::istringstream lines(p.message);
        std::string line;
        // getline drops the newline, so the limit applies to the text alone, counted in bytes.
        while (std::getline(lines, line))
            EXPECT_LE(line.size(), 80u) << line;
    }
    parsed v = parse({"--version"});
    EXPECT_EQ(v.outcome, command_outcome::leave_ok);
    // The whole text is compared, newline included, so a change of version number has to be made
    // here as well.
    EXPECT_EQ(v.message, "veltrano 1.0.0\n");
    // Help wins over version when both are asked for.
    EXPECT_EQ(parse({"--version", "-h"}).message.rfind("Usage:", 0), 0u);
}

TEST(command_line, anything_else_is_one_line_naming_it_and_pointing_to_help)
{
    struct row {
        std::vector<const char *> words;
        // The quotes belong to the expected text: they make an empty value visible as '' and keep
        // the leading blank of ' 2'.
        const char *named;   // what the line must name
    };
    // A missing value and an empty one are told apart: "--scale" as the last word needs N, while
    // "--scale=" is reported as ''. The word after --scale is taken as its value even when it
    // starts with a dash, so "-2" is named as a bad number.
    const row rows[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"-x"}, "'-x'"},
        {{"-"}, "'-'"},
        {{"--"}, "'--'"},
        {{"play"}, "'play'"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--scale"}, "--scale needs N"},
        {{"--scale", "0"}, "'0'"},
        {{"--scale", "-2"}, "'-2'"},
        {{"--scale", "2x"}, "'2x'"},
        {{"--scale", ""}, "''"},
        {{"--scale="}, "''"},
        {{"--scale", " 2"}, "' 2'"},
        {{"--SCALE", "2"}, "'--SCALE'"},
        {{"-help"}, "'-help'"},
        // A mistake anywhere counts, even beside --help.
        {{"--help", "--bogus"}, "'--bogus'"},
        {{"--window", "extra"}, "'extra'"},
        {{"--config"}, "--config needs FILE"},
        {{"--config="}, "--config needs a file name"},
        {{"--print-settings=yes"}, "--print-settings takes no value"},
    };
    for (const row &r : rows) {
        parsed p = parse(r.words);
        std::string what = r.words[0];
        EXPECT_EQ(p.outcome, command_outcome::leave_usage) << what;
        EXPECT_NE(p.message.find(r.named), std::string::npos) << what << ": " << p.message;
        EXPECT_NE(p.message.find("--help"), std::string::npos) << what << ": " << p.message;
        // The first newline must also be the last character. An empty message would pass this
        // line, since npos equals 0 - 1 in size_t, but the searches before it already fail on one.
        EXPECT_EQ(p.message.find('\n'), p.message.size() - 1) << what << ": not one line: " << p.message;
        EXPECT_EQ(p.message.rfind("veltrano: ", 0), 0u) << p.message;
    }
}

} // namespace
