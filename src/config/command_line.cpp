// The command line: a table of options and the one pass that reads it.

#include "config/command_line.h"

#include "config/data_paths.h"
#include "config/digest_text.h"
#include "config/network_choice.h"
#include "config/opponent_choice.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef VELTRANO_VERSION
// Stands in when the build defines no version. It has to be a string, since version_line appends
// it to the program's name.
#define VELTRANO_VERSION "0.0.0"
#endif

// Filled by desktop_read_command_line. The setters write straight into it, so after a refused
// command line it still holds the options read before the error.
command_options desktop_options;

namespace {

// A larger --scale than this is taken as this; the window is capped to the desktop anyway.
constexpr long SCALE_ASKED_LIMIT = 10000;

// Like the other setters without a value, this only notes the wish. Parsing goes on, so a bad
// option after --help still ends in a usage error instead of the help.
bool set_help(command_options &options, const char *, std::string &)
{
    options.help = true;
    return true;
}

bool set_version(command_options &options, const char *, std::string &)
{
    options.version = true;
    return true;
}

// Shares its field with --window, so of the two the later one on the command line wins.
bool set_fullscreen(command_options &options, const char *, std::string &)
{
    options.fullscreen = 1;
    return true;
}

bool set_window(command_options &options, const char *, std::string &)
{
    options.fullscreen = 0;
    return true;
}

// Stores both the number, limited to SCALE_ASKED_LIMIT, and the text as typed: for "20000" scale
// is 10000 while scale_text stays "20000". Nothing is stored when the argument is refused.
bool set_scale(command_options &options, const char *argument, std::string &problem)
{
    // Digits only: no sign, no spaces, no "2x".
    bool digits = argument[0] != '\0';
    for (const char *c = argument; *c; c++)
        digits = digits && *c >= '0' && *c <= '9';
    // strtol sets errno on overflow but never clears it, so an older ERANGE would otherwise turn a
    // small scale into the limit.
    errno = 0;
    long value = digits ? std::strtol(argument, nullptr, 10) : 0;
    if (errno == ERANGE)
        value = SCALE_ASKED_LIMIT;
    // An argument that is not all digits arrives here as 0, as does a typed "0"; an overflowing
    // one has already been replaced by the limit and passes.
    if (!digits || value < 1) {
        problem = "--scale needs a whole number from 1 up, not '" + std::string(argument) + "'";
        return false;
    }
    // The limit is applied while the value is still a long, so the cast to int cannot lose digits.
    options.scale = static_cast<int>(value < SCALE_ASKED_LIMIT ? value : SCALE_ASKED_LIMIT);
    options.scale_text = argument;
    return true;
}

bool set_record(command_options &options, const char *argument, std::string &)
{
    options.record = argument;
    return true;
}

bool set_replay(command_options &options, const char *argument, std::string &)
{
    options.replay = argument;
    return true;
}

bool set_fast(command_options &options, const char *, std::string &)
{
    options.fast = true;
    return true;
}

bool set_check(command_options &options, const char *argument, std::string &problem)
{
    // Parsed only to check the form; the option keeps the text, and the number is dropped.
    uint64_t digest;
    if (!parse_digest(argument, digest)) {
        problem = "--check needs a digest of 16 hexadecimal digits, not '" + std::string(argument) + "'";
        return false;
    }
    options.check = argument;
    return true;
}

bool set_force(command_options &options, const char *, std::string &)
{
    options.force = true;
    return true;
}

bool set_replay_info(command_options &options, const char *argument, std::string &)
{
    options.replay_info = argument;
    return true;
}

bool set_config(command_options &options, const char *argument, std::string &problem)
{
    if (argument[0] == '\0') {
        problem = "--config needs a file name";
        return false;
    }
    // Named from where the program was started, before the game changes folder.
    char here[PATH_MAX];
    // The order of the tests matters: getcwd runs only for a relative name, and it fills `here`
    // before the last branch reads it. Started in /home/u, "my.ini" becomes "/home/u/my.ini",
    // while "/tmp/my.ini" stays as it is. If getcwd fails, the relative name is kept.
    options.config = argument[0] == '/' || !getcwd(here, sizeof here) ? argument : std::string(here) + "/" + argument;
    return true;
}

bool set_print_settings(command_options &options, const char *, std::string &)
{
    options.print_settings = true;
    return true;
}

// A value that is none gets one warning, and the game plays with the default.
bool set_opponent(command_options &options, const char *argument, std::string &)
{
    // The level is used even when parse_opponent returns false, so that function has to set it on
    // failure too. A later valid --opponent replaces the level and clears the warning of an
    // earlier bad one.
    opponent_level level;
    std::string why;
    if (!parse_opponent(argument, level, why))
        options.opponent_warning = "--opponent " + std::string(argument) + " " + why + "; using " + opponent_text(level);
    else
        options.opponent_warning.clear();
    options.opponent = level;
    return true;
}

bool set_host(command_options &options, const char *, std::string &)
{
    options.host = true;
    return true;
}

// parse_join writes host and port directly into the options. Its reason in `why` is worded to
// follow the option and its argument, which are put in front here.
bool set_join(command_options &options, const char *argument, std::string &problem)
{
    std::string why;
    if (!parse_join(argument, options.join, options.join_port, why)) {
        problem = "--join " + std::string(argument) + " " + why;
        return false;
    }
    return true;
}

bool set_join_saved(command_options &options, const char *, std::string &)
{
    options.join_saved = true;
    return true;
}

bool set_port(command_options &options, const char *argument, std::string &problem)
{
    std::string why;
    if (!parse_port(argument, options.port, why)) {
        problem = "--port " + std::string(argument) + " " + why;
        return false;
    }
    return true;
}

// One online duel at a time, recorded or not, and not beside a replay (a
// recording of one is replayed on its own).
bool network_options_fit(const command_options &options, std::string &problem)
{
    // Counts the kinds of online option given, not how often each appears: --host twice is still
    // 1, --host with --join is 2. An empty join text counts as not given.
    const int ways = int{options.host} + int{!options.join.empty()} + int{options.join_saved};
    const bool online = ways > 0;
    // The first rule broken gives the message. The result is read from `problem`, so the caller
    // has to pass it in empty. A port of 0 means that none was asked for.
    if (ways > 1)
        problem = "--host, --join and --join-saved cannot be used together";
    else if (online && (!options.replay.empty() || !options.replay_info.empty()))
        problem = "an online duel is not played beside a replay: leave out --replay and --replay-info";
    else if (!online && options.port != 0)
        problem = "--port goes only with --host, --join or --join-saved";
    return problem.empty();
}

// The replay's options only go with --replay, a run is recorded or replayed,
// not both, and --replay-info plays nothing.
bool replay_options_fit(const command_options &options, std::string &problem)
{
    // As in network_options_fit, `problem` has to be empty on entry and the first broken rule is
    // reported. Where several options lack --replay, one is named, in the order --fast, --check,
    // --force: "--force --fast" complains about --fast.
    if (!options.record.empty() && !options.replay.empty())
        problem = "--record and --replay cannot be used together";
    else if (!options.replay_info.empty() && (!options.record.empty() || !options.replay.empty()))
        problem = std::string("--replay-info and ") + (options.replay.empty() ? "--record" : "--replay") +
                  " cannot be used together";
    else if (options.replay.empty() && (options.fast || !options.check.empty() || options.force))
        problem = std::string(options.fast ? "--fast" : !options.check.empty() ? "--check" : "--force") +
                  " goes only with --replay";
    return problem.empty();
}

} // namespace

// Both the parser and the help text read this table, and its order is the order of the help. A
// null third field means the option takes no value; otherwise it is the value's name in the help
// and in the "needs" message. The row of null pointers ends both loops and has to stay last.
const option_entry COMMAND_OPTIONS[] = {
    {"--help", "-h", nullptr, "show this help and leave", set_help},
    {"--version", nullptr, nullptr, "show the version and leave", set_version},
    {"--fullscreen", nullptr, nullptr, "start in fullscreen", set_fullscreen},
    {"--window", nullptr, nullptr, "start in a window", set_window},
    {"--scale", nullptr, "N", "enlarge the window N times (at most what fits the desktop)", set_scale},
    {"--record", nullptr, "FILE", "play and record the run into FILE", set_record},
    {"--replay", nullptr, "FILE", "play the run recorded in FILE back", set_replay},
    {"--fast", nullptr, nullptr, "with --replay: no window, as fast as it goes, one line of result", set_fast},
    {"--check", nullptr, "DIGEST", "with --replay: the replay must end in this digest", set_check},
    {"--force", nullptr, nullptr, "with --replay: play a recording of another version or datafile all the same",
     set_force},
    {"--replay-info", nullptr, "FILE", "show what the recording FILE holds without playing it", set_replay_info},
    {"--config", nullptr, "FILE", "read the settings from FILE (F11 writes there too)", set_config},
    {"--print-settings", nullptr, nullptr, "print the settings and keys in effect, as a settings file, and leave",
     set_print_settings},
    {"--opponent", nullptr, "WHO", "the duel's second player: person, or computer[:leicht|mittel|schwer]",
     set_opponent},
    {"--host", nullptr, nullptr,
     "wait for a player to join an online duel (on the UDP port of --port or [network])", set_host},
    {"--join", nullptr, "HOST[:PORT]",
     "join the online duel of HOST: a host name or an IPv4 address (ENet 1.3 has no IPv6)", set_join},
    {"--join-saved", nullptr, nullptr, "join the host that join in [network] names", set_join_saved},
    {"--port", nullptr, "N", "the UDP port to wait on or to join (default 24780)", set_port},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

namespace {

// Names must match exactly; abbreviations are not found. The short name is tested for null first,
// because comparing a string with a null pointer is undefined.
const option_entry *find_option(const std::string &name)
{
    for (const option_entry *entry = COMMAND_OPTIONS; entry->name; entry++)
        if (name == entry->name || (entry->short_name && name == entry->short_name))
            return entry;
    return nullptr;
}

// An option's lines of --help: its names, then its text, folded at words to
// stay within 80 columns.
std::string help_lines(const std::string &names, const std::string &help)
{
    const std::string::size_type text_column = 23, width = 80;
    std::string first = "  " + names;
    // "  -h, --help" has 12 characters and gets 11 spaces to reach column 23. The names of --join
    // come to 24 characters, so they keep a line of their own and the text starts on the next.
    std::string text = first.size() < text_column ? first + std::string(text_column - first.size(), ' ')
                                                  : first + "\n" + std::string(text_column, ' ');
    // Counts only what follows the last line break, so the column starts at 23 in both layouts.
    std::string::size_type column = text.size() - (text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    std::string::size_type start = 0;
    bool line_empty = true;
    while (start < help.size()) {
        std::string::size_type end = help.find(' ', start);
        std::string word = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? help.size() : end + 1;
        // The 1 is the space before the word: at column 75 a word of four letters still fits in
        // 80, one of five is folded. A word is never folded on an empty line, so one too long for
        // the line is written anyway instead of adding blank lines.
        if (!line_empty && column + 1 + word.size() > width) {
            text += "\n" + std::string(text_column, ' ');
            column = text_column;
            line_empty = true;
        }
        if (!line_empty) {
            text += ' ';
            column++;
        }
        text += word;
        column += word.size();
        line_empty = false;
    }
    return text + "\n";
}

std::string not_understood(const std::string &what)
{
    return "veltrano: " + what + "; see 'veltrano --help'\n";
}

} // namespace

// Reads the words from left to right and stops at the first error, leaving the options set so far
// in place. Rules between options wait until all words are read, so their order does not matter.
// The message is filled for both leaving outcomes and left untouched for play.
command_outcome parse_command_line(int argc, const char *const *argv, command_options &options,
                                   std::string &message)
{
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        std::string name = word;
        const char *argument = nullptr;
        // "--scale=2" as well as "--scale 2".
        std::string::size_type equals = word.find('=');
        // Only words starting with two dashes are split, at the first equals sign, so
        // "--config=a=b" names the file "a=b". The argument points into argv itself and outlives
        // the local strings.
        if (word.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = word.substr(0, equals);
            argument = argv[i] + equals + 1;
        }
        // A lone "-" is reported as an unknown option, and an empty word as an unexpected
        // argument.
        const option_entry *entry = word.size() > 1 && word[0] == '-' ? find_option(name) : nullptr;
        if (!entry) {
            message = not_understood(word[0] == '-' ? "unknown option '" + word + "'"
                                                    : "unexpected argument '" + word + "'");
            return command_outcome::leave_usage;
        }
        // Tests the pointer, not the text, so "--fast=" is refused although its value is empty.
        if (!entry->argument && argument) {
            message = not_understood(name + " takes no value");
            return command_outcome::leave_usage;
        }
        if (entry->argument && !argument) {
            if (i + 1 >= argc) {
                message = not_understood(name + " needs " + entry->argument);
                return command_outcome::leave_usage;
            }
            // Takes the next word whatever it looks like, so "--record --fast" records into a file
            // called "--fast". Advancing i keeps the loop from reading that word again as an
            // option.
            argument = argv[++i];
        }
        std::string problem;
        // The setters read argument[0] without a null test, so an option without a value is handed
        // an empty string.
        if (!entry->apply(options, argument ? argument : "", problem)) {
            message = not_understood(problem);
            return command_outcome::leave_usage;
        }
    }
    std::string problem;
    // With --help or --version the combinations are not checked, so "--help --fast" still shows
    // the help. The network rules run only if the replay rules left `problem` empty, which they
    // depend on.
    if (!options.help && !options.version &&
        (!replay_options_fit(options, problem) || !network_options_fit(options, problem))) {
        message = not_understood(problem);
        return command_outcome::leave_usage;
    }
    // Tested before --version, so the help wins when both are given.
    if (options.help) {
        message = usage_text(desktop_places_text());
        return command_outcome::leave_ok;
    }
    if (options.version) {
        message = version_line() + "\n";
        return command_outcome::leave_ok;
    }
    return command_outcome::play;
}

std::string version_line()
{
    return std::string("veltrano ") + VELTRANO_VERSION;
}

std::string usage_text(const std::string &places)
{
    std::string text = "Usage: veltrano [OPTION]...\n"
                       "A space shooter with German screen texts: a campaign and a duel for two players.\n"
                       "\nOptions:\n";
    for (const option_entry *entry = COMMAND_OPTIONS; entry->name; entry++) {
        // Four spaces take the place of "-h, ", which lines up the long names of options with and
        // without a short one.
        std::string names = entry->short_name ? std::string(entry->short_name) + ", " : "    ";
        names += entry->name;
        if (entry->argument)
            names += std::string(" ") + entry->argument;
        text += help_lines(names, entry->help);
    }
    text += "Options beat the settings file for the run.\n"
            "\nControls (the defaults; the settings file changes them):\n"
            "  pad: arrow keys      B: D, Space, Enter    X: S, Escape, Backspace\n"
            "  Y: W    A: A         R: R, Left Ctrl       L: L, Right Ctrl     pad click: Tab\n"
            "  Menus: B confirms, X goes back. Duel: the first player steers with the pad and\n"
            "  fires with L; the second steers with B X Y A and fires with R; shield and\n"
            "  laser on Delete and Right Shift (first player), 1 and 2 (second). B X Y A\n"
            "  held together leave a duel. F11 or Alt+Enter: fullscreen and back.\n"
            "  A replay in the window: Space pauses and resumes, . steps a frame while\n"
            "  paused, + and - change the speed (1/4 to 8 times), Escape ends it.\n"
            "\nOnline duel (two machines, one game each):\n"
            "  One player runs veltrano --host and gives out an address and port from its\n"
            "  waiting screen; the other runs veltrano --join ADDRESS[:PORT]. On a LAN that\n"
            "  is all. Over the internet the host forwards its one UDP port (default 24780)\n"
            "  to its machine: there is no relay and no NAT traversal. IPv4 only. Each\n"
            "  player steers with the first player's keys; B X Y A together leave.\n"
            "\nFiles:\n";
    text += places;
    text += "\nThe manual tells all of it, the settings file and the key names too:\n"
            "  man veltrano\n";
    return text;
}

// Returns true to go on to the game, with status left alone. On false, status holds the exit code:
// 0 after help or version, 1 if that text could not be written, 2 for a usage error.
bool desktop_read_command_line(int argc, const char *const *argv, int &status)
{
    std::string message;
    switch (parse_command_line(argc, argv, desktop_options, message)) {
    case command_outcome::play:
        // Printed only when the game goes on, so a bad --opponent adds nothing to the help, the
        // version or a usage error.
        if (!desktop_options.opponent_warning.empty())
            std::fprintf(stderr, "veltrano: %s\n", desktop_options.opponent_warning.c_str());
        return true;
    case command_outcome::leave_ok:
        std::fputs(message.c_str(), stdout);
        // Output may still sit in the buffer after fputs; flushing here brings a write error, such
        // as a full disk, to light while it can still change the exit code.
        status = std::fflush(stdout) == 0 ? 0 : 1;
        return false;
    case command_outcome::leave_usage:
        std::fputs(message.c_str(), stderr);
        status = 2;
        return false;
    }
    // Reached only by an outcome that none of the cases names; it keeps status set whenever false
    // is returned.
    status = 2;
    return false;
}
