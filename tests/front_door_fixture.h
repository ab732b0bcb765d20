#pragma once
// What the front door's tests share: a command line parsed from its words,
// and a scratch folder with a veltrano.cfg to write and read back through
// Allegro's configuration functions (no display needed).

#include "config/command_line.h"
#include "config/settings.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct parsed {
    command_outcome outcome;
    command_options options;
    std::string message;
};

// The words after the program's name.
inline parsed parse(std::vector<const char *> words)
{
    words.insert(words.begin(), "veltrano");
    parsed result;
    result.outcome = parse_command_line(static_cast<int>(words.size()), words.data(), result.options, result.message);
    return result;
}

class settings_folder : public ::testing::Test {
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

    void write(const std::string &text) const { std::ofstream(path, std::ios::binary) << text; }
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

    std::string folder;   // the scratch folder, removed after the test
    std::string path;     // veltrano.cfg in it
};
