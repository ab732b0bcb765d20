// veltrano.cfg: good and bad files read through Allegro's configuration
// functions (no display needed), and fullscreen written back into them.

#include "config/settings.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class settings_file : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
        ASSERT_TRUE(started);
        char pattern[] = "/tmp/veltrano-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/veltrano.cfg";
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    void write(const std::string &text) const
    {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string read() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    settings_reading read_text(const std::string &text) const
    {
        write(text);
        return read_settings(path);
    }

    std::string folder;
    std::string path;
};

std::string all_warnings(const settings_reading &r)
{
    std::string text;
    for (const std::string &w : r.warnings)
        text += "\n  " + w;
    return text;
}

TEST_F(settings_file, good_files_give_their_settings_and_no_warning)
{
    struct row {
        const char *text;
        bool fullscreen;
        int scale;
        int control;                 // a control whose keys the file sets, or -1
        std::vector<int> keys;       // its keys
        int pad_b;                   // the pad button of B
    };
    const std::vector<int> B_KEYS = default_controls().keys[CONTROL_B];
    const row rows[] = {
        {"", false, 0, CONTROL_B, B_KEYS, 1},
        {"[display]\nfullscreen = yes\nscale = 2\n", true, 2, -1, {}, 1},
        {"[DISPLAY]\nFullScreen=On\nScale = AUTO\n", true, 0, -1, {}, 1},
        {"[display]\nfullscreen = no\nscale = 9\n", false, 9, -1, {}, 1},
        {"[keys]\nb = K\n", false, 0, CONTROL_B, {KEY_K}, 1},
        {"[keys]\nB = k ,  pad enter,PAGE DOWN, K\n", false, 0, CONTROL_B, {KEY_K, KEY_ENTER_PAD, KEY_PGDN}, 1},
        {"[keys]\ny = Z\na = Q\n", false, 0, CONTROL_A, {KEY_Q}, 1},
        {"[keys]\nlaser_2 = Semicolon, Less\n", false, 0, CONTROL_LASER_2, {KEY_COLON, KEY_BACKSLASH2}, 1},
        {"[keys]\nup = I\nleft = J\ndown = K\nright = L\nl = O\n", false, 0, CONTROL_RIGHT, {KEY_L}, 1},
        {"[gamepad]\nb = 7\n", false, 0, -1, {}, 7},
        {"[gamepad]\nb = 0\nx = 31\n", false, 0, -1, {}, 0},
        {"# mine\n\n  # indented\n[display]\r\nfullscreen = yes\r\n", true, 0, -1, {}, 1},
        // A section may come back; its settings count wherever they are.
        {"[keys]\nb = K\n[display]\nscale = 1\n[keys]\nclick = J\n", false, 1, CONTROL_CLICK, {KEY_J}, 1},
        {"[display]\nfullscreen = yes", true, 0, -1, {}, 1},
    };
    for (const row &r : rows) {
        settings_reading got = read_text(r.text);
        EXPECT_TRUE(got.warnings.empty()) << r.text << all_warnings(got);
        EXPECT_EQ(got.state, settings_file_state::read) << r.text;
        EXPECT_EQ(got.settings.fullscreen, r.fullscreen) << r.text;
        EXPECT_EQ(got.settings.scale, r.scale) << r.text;
        if (r.control >= 0) {
            EXPECT_EQ(got.settings.controls.keys[r.control], r.keys) << r.text;
        }
        EXPECT_EQ(got.settings.controls.pad_button[0], r.pad_b) << r.text;
    }
}

TEST_F(settings_file, the_default_file_reads_back_as_every_default)
{
    settings_reading got = read_text(default_settings_text());
    EXPECT_TRUE(got.warnings.empty()) << all_warnings(got);
    EXPECT_FALSE(got.settings.fullscreen);
    EXPECT_EQ(got.settings.scale, 0);
    for (int c = 0; c < CONTROL_COUNT; c++) {
        EXPECT_EQ(got.settings.controls.keys[c], default_controls().keys[c]) << control_name(c);
        // Every control has its line.
        EXPECT_NE(default_settings_text().find(std::string("\n") + control_name(c) + " = "), std::string::npos);
    }
    for (int b = 0; b < HANDHELD_BUTTONS; b++)
        EXPECT_EQ(got.settings.controls.pad_button[b], default_controls().pad_button[b]);
}

// Each bad line: one warning naming the file, its line and what is wrong (and
// the default where one is used); that setting keeps its default, the rest of
// the file still counts.
TEST_F(settings_file, each_bad_line_is_one_warning_and_its_setting_keeps_the_default)
{
    struct row {
        const char *text;
        std::vector<const char *> words;   // in the one warning, besides "<file>:<line>:"
        int line;
    };
    const row rows[] = {
        {"[sound]\nvolume = 3\n[display]\nscale = 2\n", {"unknown section [sound]"}, 1},
        {"[display]\nspeed = 2\nscale = 2\n", {"unknown setting \"speed\"", "[display]"}, 2},
        {"scale = 2\n[display]\n", {"\"scale\" is outside any section"}, 1},
        {"[gamepad]\nup = 3\n[display]\nscale = 2\n", {"unknown setting \"up\"", "[gamepad]"}, 2},
        {"[display]\nscale = 2\n[keys]\nb = K, Foo\n", {"unknown key name \"Foo\"", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = F11\n", {"F11", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = K,,J\n", {"empty key name", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = K,\n", {"empty key name", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb =\n", {"no value", "b = D, Space, Enter"}, 4},
        // The library would read "b K" as b = K: the warning says the default is used, and it is.
        {"[display]\nscale = 2\n[keys]\nb K\n", {"not a \"name = value\" line", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\nnonsense\n", {"not a \"name = value\" line", "ignored"}, 3},
        {"[display]\nscale = 2\n[keys\n", {"not a \"name = value\" line"}, 3},
        {"[display]\nscale = 2\n[keys]\nb = K\nb = J\n", {"set again", "line 4 counts"}, 5},
        {"[display]\nscale = 2\n[keys]\nx = Space\n", {"Space", "both b and x"}, 4},
        {"[display]\nscale = 2\nfullscreen = maybe\n", {"fullscreen = maybe", "fullscreen = no"}, 3},
        {"[display]\nscale = 0\n", {"scale = 0", "out of range", "scale = auto"}, 2},
        {"[display]\nscale = -3\n", {"out of range", "scale = auto"}, 2},
        {"[display]\nscale = big\n", {"scale = big", "scale = auto"}, 2},
        {"[display]\nscale = 2\n[gamepad]\nx = 32\n", {"x = 32", "out of range (0 to 31)", "x = 0"}, 4},
        {"[display]\nscale = 2\n[gamepad]\nx = -1\n", {"out of range", "x = 0"}, 4},
        {"[display]\nscale = 2\n[gamepad]\nx = 99999999999999999999\n", {"out of range", "x = 0"}, 4},
        {"[display]\nscale = 2\n[gamepad]\nx = two\n", {"x = two", "x = 0"}, 4},
    };
    for (const row &r : rows) {
        settings_reading got = read_text(r.text);
        ASSERT_EQ(got.warnings.size(), 1u) << r.text << all_warnings(got);
        const std::string &w = got.warnings[0];
        EXPECT_EQ(w.rfind(path + ":" + std::to_string(r.line) + ": ", 0), 0u) << r.text << "\n  " << w;
        for (const char *word : r.words)
            EXPECT_NE(w.find(word), std::string::npos) << r.text << "\n  " << w << "\n  lacks: " << word;
        EXPECT_EQ(got.state, settings_file_state::read);
        // Only the bad setting fell back; the good ones were taken.
        bool scale_line = std::string(r.text).find("[display]\nscale = 2") != std::string::npos;
        if (scale_line) {
            EXPECT_EQ(got.settings.scale, 2) << r.text;
        }
        // B keeps its default unless the file set it on a good line.
        std::string text = r.text;
        std::vector<int> b_keys = default_controls().keys[CONTROL_B];
        if (text.find("b = K\n") != std::string::npos)
            b_keys = {KEY_K};
        EXPECT_EQ(got.settings.controls.keys[CONTROL_B], b_keys) << r.text;
        EXPECT_EQ(got.settings.controls.pad_button[1], 0) << r.text;
        EXPECT_FALSE(got.settings.fullscreen) << r.text;
    }
}

TEST_F(settings_file, a_file_that_cannot_be_settings_is_one_warning_and_every_default)
{
    struct row {
        std::string text;
        const char *words;
    };
    const row rows[] = {
        {"[display]\nfullscreen = yes\n" + std::string(1, '\0') + "\x01\x02", ":3: not a text file"},
        {"[display]\nfullscreen = yes\n\x1b[0m\n", ":3: not a text file"},
        {"[display]\nfullscreen = yes\n" + std::string(3 * 1024 * 1024, '#'), ": more than 64 KB"},
    };
    for (const row &r : rows) {
        settings_reading got = read_text(r.text);
        ASSERT_EQ(got.warnings.size(), 1u) << all_warnings(got);
        EXPECT_NE(got.warnings[0].find(path + r.words), std::string::npos) << got.warnings[0];
        EXPECT_NE(got.warnings[0].find("every setting at its default"), std::string::npos) << got.warnings[0];
        EXPECT_EQ(got.state, settings_file_state::unusable);
        EXPECT_FALSE(got.settings.fullscreen);
        // F11 must not replace the player's file with one of ours.
        std::string why;
        EXPECT_FALSE(save_fullscreen_setting(path, true, why));
        EXPECT_NE(why, "");
        EXPECT_EQ(read(), r.text);
    }
    // A folder where the file should be cannot be read.
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    settings_reading got = read_settings(path);
    ASSERT_EQ(got.warnings.size(), 1u) << all_warnings(got);
    EXPECT_NE(got.warnings[0].find(path + ": cannot be read"), std::string::npos) << got.warnings[0];
    EXPECT_EQ(got.state, settings_file_state::unusable);
    rmdir(path.c_str());
    // No file at all is no warning: the game writes the defaults.
    got = read_settings(path);
    EXPECT_TRUE(got.warnings.empty()) << all_warnings(got);
    EXPECT_EQ(got.state, settings_file_state::missing);
}

TEST_F(settings_file, a_file_of_64_kb_is_read_and_one_byte_more_is_too_big)
{
    const std::string head = "[display]\nfullscreen = yes\n";
    for (long size : {MAX_SETTINGS_BYTES, MAX_SETTINGS_BYTES + 1}) {
        // Comment lines of 63 characters and their line ends fill the file up to `size`.
        std::string text = head;
        while (static_cast<long>(text.size()) + 64 <= size)
            text += "#" + std::string(62, '-') + "\n";
        text += "#" + std::string(size - text.size() - 2, '-') + "\n";
        ASSERT_EQ(static_cast<long>(text.size()), size);
        settings_reading got = read_text(text);
        if (size == MAX_SETTINGS_BYTES) {
            EXPECT_TRUE(got.warnings.empty()) << all_warnings(got);
            EXPECT_TRUE(got.settings.fullscreen);
        } else {
            ASSERT_EQ(got.warnings.size(), 1u) << all_warnings(got);
            EXPECT_NE(got.warnings[0].find(path + ": more than 64 KB"), std::string::npos) << got.warnings[0];
            EXPECT_EQ(got.state, settings_file_state::unusable);
            EXPECT_FALSE(got.settings.fullscreen);
        }
    }
}

TEST_F(settings_file, fullscreen_is_written_back_keeping_every_other_line)
{
    struct row {
        std::string before;
        std::string after;   // with fullscreen = yes
    };
    std::string defaults = default_settings_text();
    std::string defaults_full = defaults;
    defaults_full.replace(defaults_full.find("fullscreen = no"), 15, "fullscreen = yes");
    const row rows[] = {
        {defaults, defaults_full},
        {"# mine\n[display]\n# about it\nfullscreen = no\nscale = 2\n# end\n",
         "# mine\n[display]\n# about it\nfullscreen = yes\nscale = 2\n# end\n"},
        {"[Display]\nFULLSCREEN=maybe\n", "[Display]\nfullscreen = yes\n"},
        {"[display]\r\nfullscreen = no\r\nscale = 2\r\n", "[display]\r\nfullscreen = yes\r\nscale = 2\r\n"},
        {"[keys]\nfullscreen = no\n[display]\nscale = 2\n", "[keys]\nfullscreen = no\n[display]\nfullscreen = yes\nscale = 2\n"},
        {"[display]\nscale = 2\n", "[display]\nfullscreen = yes\nscale = 2\n"},
        {"[keys]\nb = K\n", "[keys]\nb = K\n\n[display]\nfullscreen = yes\n"},
        {"[keys]\nb = K", "[keys]\nb = K\n\n[display]\nfullscreen = yes\n"},
        {"[display]\nscale = 2", "[display]\nfullscreen = yes\nscale = 2"},
        {"", "[display]\nfullscreen = yes\n"},
    };
    for (const row &r : rows) {
        write(r.before);
        std::string why;
        ASSERT_TRUE(save_fullscreen_setting(path, true, why)) << why;
        EXPECT_EQ(read(), r.after) << r.before;
        EXPECT_TRUE(read_settings(path).settings.fullscreen) << r.after;
        ASSERT_TRUE(save_fullscreen_setting(path, false, why)) << why;
        EXPECT_FALSE(read_settings(path).settings.fullscreen) << r.after;
    }
    // The window back: the default file is the same byte for byte again.
    write(defaults_full);
    std::string why;
    ASSERT_TRUE(save_fullscreen_setting(path, false, why));
    EXPECT_EQ(read(), defaults);
    // Without a file there is the default file, with the switch in it; no temporary file stays behind.
    std::remove(path.c_str());
    ASSERT_TRUE(save_fullscreen_setting(path, true, why));
    EXPECT_EQ(read(), defaults_full);
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

} // namespace
