#pragma once
// The desktop game's command line. Every option is one line of a table
// (command_line.cpp): its names, its argument, its line of --help and what it
// sets in `command_options`.

#include <string>

// What the command line asked for in this run.
struct command_options {
    bool help = false;        // -h, --help: the usage, then leave
    bool version = false;     // --version: "veltrano X.Y.Z", then leave
    int fullscreen = -1;      // --fullscreen 1, --window 0; -1: the settings file decides
    int scale = 0;            // --scale N; 0: the settings file decides
    std::string record;       // --record FILE: play and record the run into FILE
    std::string replay;       // --replay FILE: play the recorded run back
    bool fast = false;        // --fast: the replay headless, as fast as it goes
    std::string check;        // --check DIGEST: the digest the replay must end in
    bool force = false;       // --force: replay a recording of another game version or datafile all the same
    std::string replay_info;  // --replay-info FILE: what the recording holds, without playing it
    std::string scale_text;   // --scale's N as given, for the line that says it was capped
    std::string config;       // --config FILE: this settings file instead of veltrano.cfg (made absolute)
    bool print_settings = false;   // --print-settings: the settings and bindings in effect, then leave
    int opponent = -1;        // --opponent: an opponent_level; -1: the settings file decides
    std::string opponent_warning;   // what was wrong with --opponent's value, said once as the game starts
    bool host = false;        // --host: wait for a player to join an online duel
    std::string join;         // --join HOST[:PORT]: the host of an online duel to join ("" for none)
    int join_port = 0;        // its :PORT; 0 when not given
    bool join_saved = false;  // --join-saved: join the host [network] join names
    int port = 0;             // --port N; 0: the settings file decides
};

// One option of the table.
struct option_entry {
    const char *name;          // "--scale"
    const char *short_name;    // "-h", or nullptr
    const char *argument;      // the argument's name in --help ("N"), or nullptr for none
    const char *help;          // its line in --help
    // Stores the option; false, with `problem` saying why, when the argument is not understood.
    bool (*apply)(command_options &options, const char *argument, std::string &problem);
};

// The options, ended by an entry whose name is nullptr.
extern const option_entry COMMAND_OPTIONS[];

// What to do after reading the command line.
enum class command_outcome {
    play,          // start the game
    leave_ok,      // --help or --version: print `message` on standard output, exit status 0
    leave_usage,   // not understood: print `message` on standard error, exit status 2
};

// Reads argv[1..argc-1] into `options`. `message` is the text to print when
// the outcome is not `play`: the usage, the version line, or one line naming
// what was not understood and pointing to --help.
command_outcome parse_command_line(int argc, const char *const *argv, command_options &options,
                                   std::string &message);

// The --help text: usage, options, the default controls in brief, and where
// settings, saves and the log are kept (`places`, a few lines); no line of
// its own is wider than 80 columns.
std::string usage_text(const std::string &places);

// "veltrano X.Y.Z".
std::string version_line();

// What this run's command line asked for (set by desktop_read_command_line).
extern command_options desktop_options;

// Reads the command line of the desktop program: prints the help, the version
// or what was not understood. True when the game is to start; otherwise false
// with the exit status in `status`. Touches no file and opens no window.
bool desktop_read_command_line(int argc, const char *const *argv, int &status);
