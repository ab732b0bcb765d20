// Reading veltrano.cfg and writing the settings in its syntax.

#include "config/settings.h"

#include "config/network_choice.h"
#include "config/opponent_choice.h"

#include <allegro.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The values from SECTION_DISPLAY up to SECTION_UNKNOWN index SECTION_NAMES and are walked by
// section_named. A new section goes before SECTION_UNKNOWN, with its name at the same place in the
// array, and needs its cases in is_known_name, default_value and take.
enum section_id { SECTION_NONE, SECTION_DISPLAY, SECTION_SOUND, SECTION_KEYS, SECTION_GAMEPAD, SECTION_DUEL, SECTION_NETWORK, SECTION_UNKNOWN };
const char *const SECTION_NAMES[] = {"", "display", "sound", "keys", "gamepad", "duel", "network"};

// One known setting: its section and name as the file writes them, and the
// first line the reader takes it from.
struct setting_place {
    int section;         // SECTION_DISPLAY, SECTION_SOUND, SECTION_KEYS or SECTION_GAMEPAD
    std::string name;    // lower case
    int line = 0;        // 1-based; 0 while not seen
    bool good = false;   // that line is a "name = value" line
};

// Expects the name in lower case for the sections compared here directly. SECTION_NONE and
// SECTION_UNKNOWN know no names, so a setting outside any section never gets a place.
bool is_known_name(int section, const std::string &name)
{
    if (section == SECTION_DISPLAY)
        return name == "fullscreen" || name == "scale";
    if (section == SECTION_SOUND)
        return name == "music" || name == "effects";
    if (section == SECTION_DUEL)
        return name == "opponent";
    if (section == SECTION_NETWORK)
        return name == "port" || name == "join" || name == "input_delay";
    int control = control_named(name);
    if (section == SECTION_KEYS)
        return control >= 0;
    // A control can have a [keys] line and still be unknown here: it also needs a handheld button
    // index from control_button.
    if (section == SECTION_GAMEPAD)
        return control_button(control) >= 0;
    return false;
}

int section_named(const std::string &name)
{
    std::string low = lowered(name);
    // Starts behind SECTION_NONE, whose empty name is no section, and stops before
    // SECTION_UNKNOWN, which has no entry in SECTION_NAMES.
    for (int s = SECTION_DISPLAY; s < SECTION_UNKNOWN; s++)
        if (low == SECTION_NAMES[s])
            return s;
    return SECTION_UNKNOWN;
}

// The value a setting has by default, as the file writes it.
std::string default_value(int section, const std::string &name)
{
    // The name must have passed is_known_name for this section: the last names of each section are
    // taken by elimination, and the control and button numbers below index arrays without a check.
    if (section == SECTION_DISPLAY)
        return name == "fullscreen" ? "no" : "auto";
    if (section == SECTION_SOUND)
        return std::to_string(FULL_VOLUME);
    if (section == SECTION_DUEL)
        return opponent_text(OPPONENT_PERSON);
    if (section == SECTION_NETWORK)
        return name == "port" ? std::to_string(DEFAULT_NET_PORT)
                              : name == "input_delay" ? std::to_string(DEFAULT_INPUT_DELAY) : "";
    int control = control_named(name);
    if (section == SECTION_KEYS)
        return key_list_text(default_controls().keys[control]);
    return std::to_string(default_controls().pad_button[control_button(control)]);
}

// Reads the settings in two passes. scan() sorts the lines, notes where each known setting stands
// and builds the text for Allegro; take_values() then fetches the values from that text, checks
// them and stores the good ones in `out`. Both run once, in this order. Warnings gather in `found`
// from either pass and reach `out` at the end of take_values(), so a warning raised after that is
// lost.
class settings_reader {
public:
    // Path and result are kept as references, so both must outlive the reader.
    settings_reader(const std::string &path, settings_reading &out) : path(path), out(out) {}

    // Finds every setting's line and writes, for Allegro, the sections and
    // settings taken, each on the line it has in the file.
    void scan(const std::vector<std::string> &lines)
    {
        int section = SECTION_NONE;
        for (size_t i = 0; i < lines.size(); i++) {
            int number = static_cast<int>(i) + 1;
            line_shape shape = shape_of(lines[i]);
            std::string taken;
            if (shape.kind == line_shape::section) {
                section = section_named(shape.name);
                if (section == SECTION_UNKNOWN)
                    warn(number, "unknown section [" + shape.name + "]; its lines are ignored");
                else
                    taken = std::string("[") + SECTION_NAMES[section] + "]";
            } else if (shape.kind == line_shape::broken && !shape.problem.empty()) {
                // After a broken section line nobody can tell where the next settings belong, so
                // they are skipped under this one warning instead of being counted to the section
                // before.
                section = SECTION_UNKNOWN;
                warn(number, shape.problem + "; the lines up to the next section are ignored");
            } else if (shape.kind != line_shape::blank && section != SECTION_UNKNOWN) {
                taken = take_line(number, section, shape);
            }
            // Every line of the file adds one line here, an empty one when nothing is taken, which
            // keeps the line numbers of both texts equal.
            for_allegro += taken + "\n";
        }
    }

    // The values, as Allegro reads them from the lines taken.
    void take_values()
    {
        // Allegro has one current configuration for the whole program. It is set aside here and
        // brought back by pop_config_state() below, so the two calls must stay paired.
        push_config_state();
        set_config_data(for_allegro.data(), static_cast<int>(for_allegro.size()));
        for (const setting_place &place : places) {
            // A broken line has had its warning in scan() and was not passed on to Allegro; asking
            // for its value would add a second warning that it has no value.
            if (!place.good)
                continue;
            // The string belongs to the configuration that is popped below, so it is copied into a
            // std::string before then. A null result becomes an empty value, which take() refuses.
            const char *value = get_config_string(SECTION_NAMES[place.section], place.name.c_str(), nullptr);
            take(place, value ? trimmed(value) : "");
        }
        pop_config_state();
        // The shared bindings can be judged once every line is taken, since a later line may move
        // a control off a key it has by default.
        check_shared_keys();
        check_shared_pad_buttons();
        // In the order of the file's lines.
        std::stable_sort(found.begin(), found.end(),
                         [](const std::pair<int, std::string> &a, const std::pair<int, std::string> &b) {
                             // Compares the line numbers alone. With the stable sort, two warnings
                             // for one line keep the order they were raised in, so a complaint
                             // about its bytes comes before one about its value.
                             return a.first < b.first;
                         });
        for (const auto &warning : found)
            out.warnings.push_back(path + ":" + std::to_string(warning.first) + ": " + warning.second);
    }

    void warn(int line, const std::string &what) { found.emplace_back(line, what); }

private:
    // One line of a section: its place noted, and its "name = value" for
    // Allegro when it is the first good line of a known setting.
    std::string take_line(int number, int section, const line_shape &shape)
    {
        // Lower case is used for looking up and storing the name, while the warnings show it as
        // the player typed it.
        std::string name = lowered(shape.name);
        bool known = is_known_name(section, name);
        if (shape.kind == line_shape::broken)
            warn(number, "not a \"name = value\" line" +
                             (known ? std::string("; using the default, ") + shape.name + " = " +
                                          default_value(section, name)
                                    : std::string("; ignored")));
        else if (section == SECTION_NONE)
            warn(number, "\"" + shape.name + "\" is outside any section; ignored");
        else if (!known)
            warn(number, "unknown setting \"" + shape.name + "\" in [" + SECTION_NAMES[section] + "]; ignored");
        if (!known)
            return "";
        setting_place *place = find_place(section, name);
        if (place) {
            if (shape.kind == line_shape::setting)
                warn(number, shape.name + " is set again in [" + SECTION_NAMES[section] + "]; line " +
                                 std::to_string(place->line) + " counts");
            return "";
        }
        setting_place seen;
        seen.section = section;
        seen.name = name;
        seen.line = number;
        seen.good = shape.kind == line_shape::setting;
        places.push_back(seen);
        // The name goes out in lower case, the same spelling take_values() asks Allegro for.
        return seen.good ? name + " = " + shape.value : "";
    }

    // Reports the default but stores nothing. That holds because the settings start at their
    // defaults and the callers write a value after all its checks have passed; a caller that had
    // already stored something would make the warning untrue.
    void refuse(const setting_place &place, const std::string &what)
    {
        warn(place.line, what + "; using the default, " + place.name + " = " + default_value(place.section, place.name));
    }

    // The pointer leads into `places` and is good until the next push_back. take_line adds a place
    // after a search that found none, so it holds no pointer then.
    setting_place *find_place(int section, const std::string &name)
    {
        for (setting_place &place : places)
            if (place.section == section && place.name == name)
                return &place;
        return nullptr;
    }

    // Checks one value by its section and stores it or refuses it. The place comes from take_line,
    // so its name is known in its section and the branches needn't test for strangers.
    void take(const setting_place &place, const std::string &value)
    {
        if (value.empty()) {
            refuse(place, place.name + " has no value");
            return;
        }
        game_settings &settings = out.settings;
        std::string low = lowered(value);
        // Set by whole_number when it succeeds. Each range test therefore stands behind that call,
        // in the same condition or in a later else.
        long number;
        if (place.section == SECTION_DISPLAY && place.name == "fullscreen") {
            if (low == "yes" || low == "true" || low == "on" || low == "1")
                settings.fullscreen = true;
            else if (low == "no" || low == "false" || low == "off" || low == "0")
                settings.fullscreen = false;
            else
                refuse(place, "fullscreen = " + value + " is neither yes nor no");
        } else if (place.section == SECTION_DISPLAY) {
            // Scale 0 means auto, and settings_text writes it back as such. A typed 0 is refused
            // below, so the word is the one way to ask for it.
            if (low == "auto")
                settings.scale = 0;
            else if (!whole_number(value, number))
                refuse(place, "scale = " + value + " is not auto or a whole number");
            else if (number < 1)
                refuse(place, "scale = " + value + " is out of range (auto, or 1 and up)");
            else {
                // A huge number is a valid wish and is cut to 10000 before the narrowing to int:
                // 123456 becomes 10000, 3 stays 3.
                settings.scale = static_cast<int>(number < 10000 ? number : 10000);
                // Keeps the file, the line and the value as typed, so the number before the cut is
                // still at hand for a message.
                settings.scale_asked = path + ":" + std::to_string(place.line) + ": scale = " + value;
            }
        } else if (place.section == SECTION_SOUND) {
            if (!whole_number(value, number) || number < 0 || number > FULL_VOLUME)
                refuse(place, place.name + " = " + value + " is not a volume from 0 (off) to " +
                                  std::to_string(FULL_VOLUME));
            else
                (place.name == "music" ? settings.music : settings.effects) = static_cast<int>(number);
        } else if (place.section == SECTION_DUEL) {
            take_duel(place, value);
        } else if (place.section == SECTION_NETWORK) {
            take_network(place, value);
        } else if (place.section == SECTION_GAMEPAD) {
            // Not negative here, because is_known_name let the name into [gamepad] on that very
            // condition.
            int button = control_button(control_named(place.name));
            if (!whole_number(value, number))
                refuse(place, place.name + " = " + value + " is not a button number");
            else if (number < 0 || number > MAX_PAD_BUTTON)
                refuse(place, place.name + " = " + value + " is out of range (0 to " + std::to_string(MAX_PAD_BUTTON) + ")");
            else {
                settings.controls.pad_button[button] = static_cast<int>(number);
                // A line number other than 0 marks the button as set by the file;
                // check_shared_pad_buttons picks the line to blame by it.
                pad_line[button] = place.line;
            }
        } else {
            // What remains is [keys], as lines outside a section or in an unknown one never get a
            // place.
            take_keys(place, value);
        }
    }

    // [duel] opponent: a value that is none gets one warning and what parse_opponent plays with instead.
    void take_duel(const setting_place &place, const std::string &value)
    {
        std::string why;
        // parse_opponent sets the level on failure too, so refuse() would name the wrong value:
        // "computer:foo" plays at the computer's default level, not as the person that
        // default_value gives.
        if (!parse_opponent(value, out.opponent, why))
            warn(place.line, "opponent = " + value + " " + why + "; using " + opponent_text(out.opponent));
    }

    // [network]: a value that is none gets one warning, and the default stays.
    void take_network(const setting_place &place, const std::string &value)
    {
        // An empty `why` means success, as the three parsers write it on failure alone. `host` and
        // the port of a join serve the check and are then dropped.
        std::string why, host;
        int number = 0;
        if (place.name == "port") {
            if (parse_port(value, number, why))
                out.network.port = number;
        } else if (place.name == "input_delay") {
            if (parse_input_delay(value, number, why))
                out.network.input_delay = number;
        } else if (parse_join(value, host, number, why)) {
            // The text is kept whole, with any ":PORT" in it. The port of a join does not touch
            // network.port, which has its own setting.
            out.network.join = trimmed(value);
        }
        if (!why.empty())
            refuse(place, place.name + " = " + value + " " + why);
    }

    void take_keys(const setting_place &place, const std::string &value)
    {
        // The keys are collected aside and replace the control's keys at the end, so one bad name
        // refuses the whole list and leaves the default keys.
        std::vector<int> codes;
        std::string::size_type start = 0;
        for (;;) {
            std::string::size_type comma = value.find(',', start);
            std::string name = trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            std::vector<int> named = keys_named(name);
            // Reached by an empty item anywhere in the list: "D,,K" and "D," are both refused.
            if (name.empty()) {
                refuse(place, "an empty key name in the list of " + place.name);
                return;
            }
            if (named.empty()) {
                refuse(place, "unknown key name \"" + name + "\" for " + place.name + " (man veltrano lists the names)");
                return;
            }
            // An alias such as "Ctrl" brings two keys, and each is checked by itself. Keys already
            // in the list are skipped: "Ctrl, Left Ctrl" gives two keys, not three, so
            // check_shared_keys doesn't report one key twice for the same pair of controls.
            for (int code : named) {
                if (key_is_reserved(code)) {
                    refuse(place, name + " switches fullscreen and cannot be " + place.name);
                    return;
                }
                if (std::find(codes.begin(), codes.end(), code) == codes.end())
                    codes.push_back(code);
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        int control = control_named(place.name);
        // The list takes the place of the default keys and doesn't add to them. Recording the line
        // next to it tells check_shared_keys that the binding came from the file.
        out.settings.controls.keys[control] = codes;
        key_line[control] = place.line;
    }

    // A key that stands for two controls presses both; the player hears of it once.
    void check_shared_keys()
    {
        const control_map &map = out.settings.controls;
        // Each pair of controls is looked at once, with `earlier` below `later`. A key on three
        // controls gives three warnings, one for each pair.
        for (int later = 0; later < CONTROL_COUNT; later++)
            for (int code : map.keys[later])
                for (int earlier = 0; earlier < later; earlier++) {
                    const std::vector<int> &keys = map.keys[earlier];
                    if (std::find(keys.begin(), keys.end(), code) == keys.end())
                        continue;
                    int line = key_line[later] ? key_line[later] : key_line[earlier];
                    warn(line, std::string(key_name(code)) + " is bound to both " + control_name(earlier) + " and " +
                                   control_name(later) + "; it presses both");
                }
    }

    // So does a gamepad button given to two handheld buttons.
    void check_shared_pad_buttons()
    {
        const control_map &map = out.settings.controls;
        // Works like check_shared_keys, but a handheld button has a single pad button, so
        // comparing two numbers is enough.
        for (int later = 0; later < HANDHELD_BUTTONS; later++)
            for (int earlier = 0; earlier < later; earlier++) {
                if (map.pad_button[earlier] != map.pad_button[later])
                    continue;
                int line = pad_line[later] ? pad_line[later] : pad_line[earlier];
                // Turns a button index back into a control by counting from CONTROL_B. This needs
                // the handheld buttons to follow one another in the control numbers, in the order
                // of their indexes.
                warn(line, "gamepad button " + std::to_string(map.pad_button[later]) + " is bound to both " +
                               control_name(CONTROL_B + earlier) + " and " + control_name(CONTROL_B + later) +
                               "; it presses both");
            }
    }

    static bool whole_number(const std::string &text, long &number)
    {
        // The sign is taken off so that "-5" reads as a number and is refused as out of range, not
        // as no number. A lone "-" leaves no digits and fails, and so does "+5".
        bool negative = text[0] == '-';
        std::string digits = negative ? text.substr(1) : text;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // More than nine digits is far out of range either way.
        number = digits.size() > 9 ? 1000000000 : std::strtol(digits.c_str(), nullptr, 10);
        if (negative)
            number = -number;
        return true;
    }

    const std::string &path;
    settings_reading &out;
    std::vector<setting_place> places;
    std::vector<std::pair<int, std::string>> found;   // the warnings with their lines
    std::string for_allegro;                          // the lines taken, as Allegro reads them
    int key_line[CONTROL_COUNT] = {};      // line of each control's [keys] setting taken from the file
    int pad_line[HANDHELD_BUTTONS] = {};   // line of each button's [gamepad] setting taken from the file
};

std::string volume_text(int volume)
{
    return std::to_string(volume);
}

} // namespace

settings_reading read_settings(const std::string &path)
{
    settings_reading reading;
    std::string raw;
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> encoding;
    file_problem problem;
    // checked_lines runs when the raw bytes could be read. Either step may fill `problem`, which
    // then tells a file that isn't there from one that can't be used.
    if (!read_raw_file(path, raw, problem) || !checked_lines(raw, lines, encoding, problem)) {
        reading.state = problem.missing ? settings_file_state::missing : settings_file_state::unusable;
        // A missing file is the normal first start and gets no warning. In both cases the settings
        // returned are the defaults `reading` was made with.
        if (!problem.missing)
            reading.warnings.push_back(located(path, problem) + "; every setting at its default, the file left as it is");
        return reading;
    }
    reading.state = settings_file_state::read;
    settings_reader reader(path, reading);
    // These go in before scan() so that they stand first among the warnings of their line.
    for (const auto &warning : encoding)
        reader.warn(warning.first, warning.second);
    reader.scan(lines);
    reader.take_values();
    return reading;
}

// Writes a complete file that read_settings can read back. The duel and network sections come from
// functions without parameters, so they carry their defaults whatever `settings` holds.
std::string settings_text(const game_settings &settings)
{
    const control_map &map = settings.controls;
    std::string text =
        "# Veltrano's settings. A line starting with # is a comment, and so is the\n"
        "# rest of a line from a # after a value. A setting left out, or one the game\n"
        "# cannot use, keeps its default (the game says which, on its terminal and in\n"
        "# log.txt). The command line's options beat these for one run. To have every\n"
        "# setting back at its default, delete this file: the next start writes it\n"
        "# anew. All of it is described in the manual: man veltrano.\n"
        "\n"
        "[display]\n"
        "# Start in fullscreen: yes or no. F11 or Alt+Enter switch and write it here.\n"
        "fullscreen = " + std::string(settings.fullscreen ? "yes" : "no") + "\n"
        "# The window's whole enlargement of the 320x240 screen: auto (the largest\n"
        "# that fits the desktop, up to 4) or a number (capped to what fits).\n"
        "scale = " + (settings.scale > 0 ? std::to_string(settings.scale) : "auto") + "\n"
        "\n"
        "[sound]\n"
        "# The volume of the music and of the sound effects: 0 (off) to 10 (full).\n"
        "music = " + volume_text(settings.music) + "\n"
        "effects = " + volume_text(settings.effects) + "\n"
        "\n"
        "[keys]\n"
        "# The keys of each control, separated by commas, named as in the manual\n"
        "# (Space, Enter, Left Ctrl, Right Shift, F, 1, Pad Enter, ...; Ctrl, Shift\n"
        "# and Alt stand for the left and the right key; case ignored).\n"
        "# The handheld's pad:\n";
    // Follows the numbering of the controls. The two comment blocks are hooked to the first
    // control of their group, so renumbering controls moves them in the file.
    for (int c = 0; c < CONTROL_COUNT; c++) {
        if (c == CONTROL_B)
            text += "# Its buttons (in menus B confirms and X goes back; in the duel the second\n"
                    "# player steers with B right, X down, Y up, A left and fires with R, the\n"
                    "# first player fires with L):\n";
        if (c == CONTROL_SHIELD_1)
            text += "# The duel's shield and laser, first player (1) and second player (2):\n";
        text += std::string(control_name(c)) + " = " + key_list_text(map.keys[c]) + "\n";
    }
    text += "\n"
            "[gamepad]\n"
            "# The gamepad button (0 to 31, as the joystick driver numbers them) that\n"
            "# presses each handheld button.\n";
    // Both ends are included, and the same range must have button indexes from control_button, as
    // they index pad_button unchecked.
    for (int c = CONTROL_B; c <= CONTROL_CLICK; c++)
        text += std::string(control_name(c)) + " = " + std::to_string(map.pad_button[control_button(c)]) + "\n";
    text += duel_settings_text();
    text += network_settings_text();
    return text;
}

std::string default_settings_text()
{
    return settings_text(game_settings{});
}

bool save_fullscreen_setting(const std::string &path, bool fullscreen, std::string &why)
{
    std::string raw;
    file_problem problem;
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> warnings;
    // The file is read anew, so what the player has edited since the start is kept. `lines` and
    // `warnings` are needed for the check alone; the change is made to the raw text.
    if (!read_raw_file(path, raw, problem) || !checked_lines(raw, lines, warnings, problem)) {
        if (!problem.missing) {
            why = located(path, problem);
            return false;
        }
        // With no file the default text is the base, so the first switch of fullscreen creates a
        // full commented file.
        raw = default_settings_text();
    } else if (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // errno is looked at right after access() has failed. Other causes than a lack of
        // permission go on to the write, which reports its own reason.
        why = path + " is read-only; left as it is";
        return false;
    }
    std::string changed = text_with_fullscreen(raw, fullscreen);
    // Nothing is written when the file already says so. A missing file is still written: with
    // fullscreen off the default text needs no change, yet the file has to be created.
    if (changed == raw && !problem.missing)
        return true;
    if (!write_settings_file(path, changed, why)) {
        // The right-hand side is built from the old reason before `why` is overwritten, so the
        // writer's reason ends up in the brackets.
        why = path + ": cannot be written (" + why + ")";
        return false;
    }
    return true;
}
