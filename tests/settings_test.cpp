// veltrano.cfg: good and bad files read through Allegro's configuration
// functions (no display needed), and fullscreen written back into them.

#include "config/settings.h"
#include "front_door_fixture.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class settings_file : public settings_folder {
protected:
    // The names in the folder, sorted, each followed by a blank.
    std::string folder_names() const
    {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.c_str());
        while (dirent *entry = dir ? readdir(dir) : nullptr)
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        if (dir)
            closedir(dir);
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string &name : names)
            all += name + " ";
        return all;
    }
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
        int music = FULL_VOLUME;
        int effects = FULL_VOLUME;
        const char *scale_asked = "";   // after the file's path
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
        // Blanks inside the brackets and comments after a section or a value.
        {"[ display ]\nscale = 2\n", false, 2, -1, {}, 1, 10, 10, ":2: scale = 2"},
        {"[display] # mine\nfullscreen = yes # big\nscale = 3#x\n", true, 3, -1, {}, 1, 10, 10, ":3: scale = 3"},
        {"[keys] # mine\nb = K, J # both\n", false, 0, CONTROL_B, {KEY_K, KEY_J}, 1},
        // A byte-order mark, CR or CRLF line ends, UTF-8 in a comment.
        {"\xef\xbb\xbf[display]\nscale = 2\n", false, 2, -1, {}, 1, 10, 10, ":2: scale = 2"},
        {"[display]\rfullscreen = yes\rscale = 2\r[keys]\rb = K\r", true, 2, CONTROL_B, {KEY_K}, 1},
        {"[display]\r\nfullscreen = yes\r\n\r\n[gamepad]\r\nb = 7", true, 0, -1, {}, 7},
        {"[display]\n# gr\xc3\xb6\xc3\x9f\nscale = 2\n", false, 2, -1, {}, 1, 10, 10, ":3: scale = 2"},
        // A scale bigger than any desktop is kept with the line that asked for it.
        {"[display]\n\nscale = 99999999999 # huge\n", false, 10000, -1, {}, 1, 10, 10, ":3: scale = 99999999999"},
        // The usual other names of keys; Ctrl, Shift and Alt are both keys.
        {"[keys]\nx = S\nshield_1 = K\nb = Return, esc, DEL, PgUp, pgdn\n", false, 0, CONTROL_B,
         {KEY_ENTER, KEY_ESC, KEY_DEL, KEY_PGUP, KEY_PGDN}, 1},
        {"[keys]\nr = R\nl = L\nb = Ctrl\n", false, 0, CONTROL_B, {KEY_LCONTROL, KEY_RCONTROL}, 1},
        {"[keys]\nlaser_1 = Shift\n", false, 0, CONTROL_LASER_1, {KEY_LSHIFT, KEY_RSHIFT}, 1},
        {"[keys]\nb = Alt, Left Alt\n", false, 0, CONTROL_B, {KEY_ALT, KEY_ALTGR}, 1},
        // The volumes.
        {"[sound]\nmusic = 0\neffects = 7\n", false, 0, -1, {}, 1, 0, 7},
        {"[Sound]\nEffects = 0 # quiet\n", false, 0, -1, {}, 1, 10, 0},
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
        EXPECT_EQ(got.settings.music, r.music) << r.text;
        EXPECT_EQ(got.settings.effects, r.effects) << r.text;
        if (*r.scale_asked) {
            EXPECT_EQ(got.settings.scale_asked, path + r.scale_asked) << r.text;
        }
    }
}

TEST_F(settings_file, the_written_settings_read_back_as_they_are)
{
    game_settings changed;
    changed.fullscreen = true;
    changed.scale = 3;
    changed.music = 0;
    changed.effects = 7;
    changed.controls.keys[CONTROL_B] = {KEY_K, KEY_LCONTROL, KEY_RCONTROL};
    changed.controls.keys[CONTROL_R] = {KEY_R};
    changed.controls.keys[CONTROL_L] = {KEY_L};
    changed.controls.pad_button[0] = 7;
    for (const game_settings &settings : {game_settings{}, changed}) {
        std::string text = settings_text(settings);
        settings_reading got = read_text(text);
        EXPECT_TRUE(got.warnings.empty()) << text << all_warnings(got);
        EXPECT_EQ(got.settings.fullscreen, settings.fullscreen);
        EXPECT_EQ(got.settings.scale, settings.scale);
        EXPECT_EQ(got.settings.music, settings.music);
        EXPECT_EQ(got.settings.effects, settings.effects);
        for (int c = 0; c < CONTROL_COUNT; c++) {
            EXPECT_EQ(got.settings.controls.keys[c], settings.controls.keys[c]) << control_name(c);
            // Every control has its line.
            EXPECT_NE(text.find(std::string("\n") + control_name(c) + " = "), std::string::npos);
        }
        for (int b = 0; b < HANDHELD_BUTTONS; b++)
            EXPECT_EQ(got.settings.controls.pad_button[b], settings.controls.pad_button[b]);
        // The file points to the manual, which the package installs, and says how to get the defaults back.
        EXPECT_NE(text.find("man veltrano"), std::string::npos);
        EXPECT_EQ(text.find("README"), std::string::npos);
        EXPECT_NE(text.find("delete this file"), std::string::npos);
    }
    EXPECT_EQ(default_settings_text(), settings_text(game_settings{}));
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
        {"[audio]\nvolume = 3\n[display]\nscale = 2\n", {"unknown section [audio]"}, 1},
        {"[sound]\nvolume = 3\n[display]\nscale = 2\n", {"unknown setting \"volume\"", "[sound]"}, 2},
        {"[display]\nscale = 2\n[sound]\nmusic = 11\n", {"music = 11", "0 (off) to 10", "music = 10"}, 4},
        {"[display]\nscale = 2\n[sound]\neffects = loud\n", {"effects = loud", "effects = 10"}, 4},
        {"[display]\nspeed = 2\nscale = 2\n", {"unknown setting \"speed\"", "[display]"}, 2},
        {"scale = 2\n[display]\n", {"\"scale\" is outside any section"}, 1},
        {"[gamepad]\nup = 3\n[display]\nscale = 2\n", {"unknown setting \"up\"", "[gamepad]"}, 2},
        {"[display]\nscale = 2\n[keys]\nb = K, Foo\n", {"unknown key name \"Foo\"", "man veltrano", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = K\xc3\xbc\n", {"unknown key name \"K\xc3\xbc\"", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = F11\n", {"F11", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = K,,J\n", {"empty key name", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb = K,\n", {"empty key name", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\n[keys]\nb =\n", {"no value", "b = D, Space, Enter"}, 4},
        // The library would read "b K" as b = K: the warning says the default is used, and it is.
        {"[display]\nscale = 2\n[keys]\nb K\n", {"not a \"name = value\" line", "b = D, Space, Enter"}, 4},
        {"[display]\nscale = 2\nnonsense\n", {"not a \"name = value\" line", "ignored"}, 3},
        {"[display]\nscale = 2\n[keys\n", {"\"[keys\" has no closing ]"}, 3},
        // What is wrong with a section's line, and its lines ignored.
        {"[display]\nscale = 2\n[keys] b\nb = J\n", {"\"b\" after the section's ]", "lines up to the next section are ignored"}, 3},
        {"[display]\nscale = 2\n[ ]\nb = J\n", {"no section name"}, 3},
        // A byte that is not UTF-8 is read as '?' and said; the next line still counts.
        {"[display]\nscale = 2\n# f\xfc\n[keys]\nb = K\n", {"byte 0xfc is not UTF-8", "save the file as UTF-8"}, 3},
        {"[display]\nscale = 2\n[keys]\nb = K\nb = J\n", {"set again", "line 4 counts"}, 5},
        {"[display]\nscale = 2\n[keys]\nx = Space\n", {"Space", "both b and x"}, 4},
        {"[display]\nscale = 2\n[gamepad]\ny = 1\n", {"gamepad button 1", "both b and y"}, 4},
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

// A byte that is not UTF-8 in a value: the value is read with '?' in its place,
// as the warnings say, and the byte cannot swallow the next line.
TEST_F(settings_file, a_byte_that_is_not_utf8_in_a_value_is_read_as_a_question_mark)
{
    settings_reading got = read_text("[keys]\nb = K\xfc\nx = J\n");
    ASSERT_EQ(got.warnings.size(), 2u) << all_warnings(got);
    EXPECT_EQ(got.warnings[0], path + ":2: byte 0xfc is not UTF-8 and read as '?'; save the file as UTF-8");
    EXPECT_EQ(got.warnings[1].rfind(path + ":2: unknown key name \"K?\" for b", 0), 0u) << got.warnings[1];
    EXPECT_EQ(got.settings.controls.keys[CONTROL_B], default_controls().keys[CONTROL_B]);
    EXPECT_EQ(got.settings.controls.keys[CONTROL_X], std::vector<int>{KEY_J});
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
    // What is not a regular file is not read at all (a FIFO would wait for a
    // writer for ever: the alarm ends a test that waits) and never written.
    struct kind_row {
        const char *what;
        int (*make)(const char *path);
    };
    const kind_row kinds[] = {
        {"a folder", [](const char *p) { return mkdir(p, 0700); }},
        {"a FIFO", [](const char *p) { return mkfifo(p, 0600); }},
        {"a device", [](const char *p) { return symlink("/dev/zero", p); }},
    };
    for (const kind_row &k : kinds) {
        std::remove(path.c_str());
        ASSERT_EQ(k.make(path.c_str()), 0) << k.what;
        alarm(10);
        settings_reading got = read_settings(path);
        std::string why;
        bool saved = save_fullscreen_setting(path, true, why);
        alarm(0);
        ASSERT_EQ(got.warnings.size(), 1u) << k.what << all_warnings(got);
        EXPECT_NE(got.warnings[0].find(path + ": " + k.what + ", not a regular file"), std::string::npos)
            << got.warnings[0];
        EXPECT_EQ(got.state, settings_file_state::unusable) << k.what;
        EXPECT_FALSE(saved) << k.what;
        EXPECT_EQ(why.find(path), 0u) << why;
        struct stat after;
        EXPECT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_FALSE(S_ISREG(after.st_mode)) << k.what << " replaced by a file";
    }
    rmdir(path.c_str());
    std::remove(path.c_str());
    // No file at all is no warning: the game writes the defaults.
    settings_reading got = read_settings(path);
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
        // A byte-order mark stays; CR line ends stay CR; comments stay.
        {"\xef\xbb\xbf[display]\nfullscreen = no\n", "\xef\xbb\xbf[display]\nfullscreen = yes\n"},
        {"[display]\rfullscreen = no\rscale = 2\r", "[display]\rfullscreen = yes\rscale = 2\r"},
        {"[keys]\rb = K\r", "[keys]\rb = K\r\r[display]\rfullscreen = yes\r"},
        {"[ display ] # mine\nfullscreen = no # big\n", "[ display ] # mine\nfullscreen = yes # big\n"},
        {"[display]\n# gr\xfc\xdf\nscale = 2\n", "[display]\nfullscreen = yes\n# gr\xfc\xdf\nscale = 2\n"},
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
    // Without a file there is the default file, with the switch in it,
    // readable as a file the player made; no temporary file stays behind.
    std::remove(path.c_str());
    mode_t mask = umask(022);
    ASSERT_TRUE(save_fullscreen_setting(path, true, why));
    umask(mask);
    EXPECT_EQ(read(), defaults_full);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(folder_names(), "veltrano.cfg ");
}

// F11 through a symbolic link writes its target and keeps the link; so does
// the first start through a link to a file not there yet.
TEST_F(settings_file, a_link_is_written_through_and_stays_a_link)
{
    std::string target = folder + "/mine.cfg";
    ASSERT_EQ(symlink("mine.cfg", path.c_str()), 0);
    std::string why;
    ASSERT_TRUE(write_settings_file(path, default_settings_text(), why)) << why;
    struct stat link;
    ASSERT_EQ(lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the dangling link was replaced";
    EXPECT_EQ(read(), default_settings_text());
    ASSERT_TRUE(save_fullscreen_setting(path, true, why)) << why;
    ASSERT_EQ(lstat(path.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "F11 replaced the link";
    EXPECT_TRUE(read_settings(target).settings.fullscreen);
    EXPECT_EQ(folder_names(), "mine.cfg veltrano.cfg ");
}

// F11 leaves a file its player cannot write as it is, and says why once. The
// tests run as root, who may write anything: the save runs as nobody then,
// in a folder open to all, so that only the file's own mode holds it back.
TEST_F(settings_file, a_read_only_file_is_left_alone)
{
    write("[display]\nfullscreen = no\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        std::string why;
        bool saved = save_fullscreen_setting(path, true, why);
        ssize_t put = ::write(out[1], why.data(), why.size());
        _exit(saved || put < 0 ? 1 : 0);
    }
    close(out[1]);
    char buffer[512];
    ssize_t got = ::read(out[0], buffer, sizeof buffer);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::string why(buffer, got > 0 ? static_cast<size_t>(got) : 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saved into the read-only file";
    EXPECT_EQ(why, path + " is read-only; left as it is");
    EXPECT_EQ(read(), "[display]\nfullscreen = no\n");
}

} // namespace
