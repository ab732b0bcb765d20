// Reading veltrano.cfg, writing its defaults, and keeping fullscreen in it.

#include "config/settings.h"

#include "config/opponent_choice.h"

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum section_id { SECTION_NONE, SECTION_DISPLAY, SECTION_KEYS, SECTION_GAMEPAD, SECTION_DUEL, SECTION_UNKNOWN };
const char *const SECTION_NAMES[] = {"", "display", "keys", "gamepad", "duel"};

// One known setting: its section and name as the file writes them, and the
// first line the library takes it from.
struct setting_place {
    int section;         // SECTION_DISPLAY, SECTION_KEYS or SECTION_GAMEPAD
    std::string name;    // lower case
    int line = 0;        // 1-based; 0 while not seen
    bool good = false;   // that line is a "name = value" line
};

bool is_known_name(int section, const std::string &name)
{
    if (section == SECTION_DISPLAY)
        return name == "fullscreen" || name == "scale";
    if (section == SECTION_DUEL)
        return name == "opponent";
    int control = control_named(name);
    if (section == SECTION_KEYS)
        return control >= 0;
    if (section == SECTION_GAMEPAD)
        return control_button(control) >= 0;
    return false;
}

// One line as the library sees it.
struct line_shape {
    enum kind_t { blank, section, setting, broken } kind = blank;
    std::string name;    // the section's name, or the setting's (the library's name for a broken line)
    bool has_equals = false;
};

line_shape shape_of(std::string line)
{
    line_shape shape;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    std::string text = trimmed(line);
    if (text.empty() || text[0] == '#')
        return shape;
    std::string::size_type end = text.find_first_of(" \t=");
    std::string token = text.substr(0, end);
    if (text[0] == '[') {
        shape.kind = token == text && token.size() > 2 && token.back() == ']' ? line_shape::section : line_shape::broken;
        shape.name = shape.kind == line_shape::section ? token.substr(1, token.size() - 2) : token;
        return shape;
    }
    shape.name = token;
    std::string rest = end == std::string::npos ? "" : trimmed(text.substr(end));
    shape.kind = !token.empty() && !rest.empty() && rest[0] == '=' ? line_shape::setting : line_shape::broken;
    return shape;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int section_named(const std::string &name)
{
    std::string low = lowered(name);
    for (int s = SECTION_DISPLAY; s < SECTION_UNKNOWN; s++)
        if (low == SECTION_NAMES[s])
            return s;
    return SECTION_UNKNOWN;
}

// Why a file cannot be read as settings: the line (0 for the whole file) and what is wrong.
struct file_problem {
    int line = 0;
    std::string what;
    bool missing = false;   // there is no such file
};

std::string located(const std::string &path, const file_problem &problem)
{
    return path + (problem.line ? ":" + std::to_string(problem.line) : std::string()) + ": " + problem.what;
}

// Reads the whole file, if it is text and not too big.
bool read_whole_file(const std::string &path, std::string &text, file_problem &problem)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem.missing = errno == ENOENT;
        problem.what = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    char buffer[4096];
    size_t got;
    text.clear();
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() <= static_cast<size_t>(MAX_SETTINGS_BYTES))
        text.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    int error = errno;
    std::fclose(file);
    if (failed) {
        problem.what = std::string("cannot be read (") + std::strerror(error) + ")";
        return false;
    }
    if (text.size() > static_cast<size_t>(MAX_SETTINGS_BYTES)) {
        problem.what = "more than " + std::to_string(MAX_SETTINGS_BYTES / 1024) + " KB, too big for a settings file";
        return false;
    }
    // Text: printable characters, tabs and line ends (any bytes from 128 up, as UTF-8 has them).
    int line = 1;
    for (unsigned char c : text) {
        if (c == '\n')
            line++;
        else if ((c < 32 && c != '\t' && c != '\r') || c == 127) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            problem.line = line;
            problem.what = std::string("not a text file (byte ") + code + ")";
            return false;
        }
    }
    return true;
}

// The value a setting has by default, as the file writes it.
std::string default_value(int section, const std::string &name)
{
    if (section == SECTION_DISPLAY)
        return name == "fullscreen" ? "no" : "auto";
    if (section == SECTION_DUEL)
        return opponent_text(OPPONENT_PERSON);
    int control = control_named(name);
    if (section == SECTION_KEYS)
        return key_list_text(default_controls().keys[control]);
    return std::to_string(default_controls().pad_button[control_button(control)]);
}

class settings_reader {
public:
    settings_reader(const std::string &path, settings_reading &out) : path(path), out(out) {}

    void scan(const std::string &text)
    {
        std::vector<std::string> lines = lines_of(text);
        int section = SECTION_NONE;
        for (size_t i = 0; i < lines.size(); i++) {
            int number = static_cast<int>(i) + 1;
            line_shape shape = shape_of(lines[i]);
            if (shape.kind == line_shape::blank)
                continue;
            if (shape.kind == line_shape::section) {
                section = section_named(shape.name);
                if (section == SECTION_UNKNOWN)
                    warn(number, "unknown section [" + shape.name + "]; its lines are ignored");
                continue;
            }
            if (section == SECTION_UNKNOWN) {
                continue;
            }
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
                continue;
            setting_place *place = find_place(section, name);
            if (place) {
                if (shape.kind == line_shape::setting)
                    warn(number, shape.name + " is set again in [" + SECTION_NAMES[section] + "]; line " +
                                     std::to_string(place->line) + " counts");
                continue;
            }
            setting_place seen;
            seen.section = section;
            seen.name = name;
            seen.line = number;
            seen.good = shape.kind == line_shape::setting;
            places.push_back(seen);
        }
    }

    // The values, as the library reads them, for the settings found on good lines.
    void take_values()
    {
        push_config_state();
        set_config_file(path.c_str());
        for (const setting_place &place : places) {
            if (!place.good)
                continue;
            const char *value = get_config_string(SECTION_NAMES[place.section], place.name.c_str(), nullptr);
            take(place, value ? trimmed(value) : "");
        }
        pop_config_state();
        check_shared_keys();
        // In the order of the file's lines.
        std::stable_sort(found.begin(), found.end(),
                         [](const std::pair<int, std::string> &a, const std::pair<int, std::string> &b) {
                             return a.first < b.first;
                         });
        for (const auto &warning : found)
            out.warnings.push_back(warning.second);
    }

private:
    void warn(int line, const std::string &what)
    {
        found.emplace_back(line, path + ":" + std::to_string(line) + ": " + what);
    }

    void refuse(const setting_place &place, const std::string &what)
    {
        warn(place.line, what + "; using the default, " + place.name + " = " + default_value(place.section, place.name));
    }

    setting_place *find_place(int section, const std::string &name)
    {
        for (setting_place &place : places)
            if (place.section == section && place.name == name)
                return &place;
        return nullptr;
    }

    void take(const setting_place &place, const std::string &value)
    {
        if (value.empty()) {
            refuse(place, place.name + " has no value");
            return;
        }
        game_settings &settings = out.settings;
        std::string low = lowered(value);
        if (place.section == SECTION_DISPLAY && place.name == "fullscreen") {
            if (low == "yes" || low == "true" || low == "on" || low == "1")
                settings.fullscreen = true;
            else if (low == "no" || low == "false" || low == "off" || low == "0")
                settings.fullscreen = false;
            else
                refuse(place, "fullscreen = " + value + " is neither yes nor no");
        } else if (place.section == SECTION_DISPLAY) {
            long number;
            if (low == "auto")
                settings.scale = 0;
            else if (!whole_number(value, number))
                refuse(place, "scale = " + value + " is not auto or a whole number");
            else if (number < 1)
                refuse(place, "scale = " + value + " is out of range (auto, or 1 and up)");
            else
                settings.scale = static_cast<int>(number < 10000 ? number : 10000);
        } else if (place.section == SECTION_DUEL) {
            take_duel(place, value);
        } else if (place.section == SECTION_GAMEPAD) {
            long number;
            int button = control_button(control_named(place.name));
            if (!whole_number(value, number))
                refuse(place, place.name + " = " + value + " is not a button number");
            else if (number < 0 || number > MAX_PAD_BUTTON)
                refuse(place, place.name + " = " + value + " is out of range (0 to " + std::to_string(MAX_PAD_BUTTON) + ")");
            else
                settings.controls.pad_button[button] = static_cast<int>(number);
        } else {
            take_keys(place, value);
        }
    }

    // [duel] opponent: a value that is none gets one warning and what parse_opponent plays with instead.
    void take_duel(const setting_place &place, const std::string &value)
    {
        std::string why;
        if (!parse_opponent(value, out.opponent, why))
            warn(place.line, "opponent = " + value + " " + why + "; using " + opponent_text(out.opponent));
    }

    void take_keys(const setting_place &place, const std::string &value)
    {
        std::vector<int> codes;
        std::string::size_type start = 0;
        for (;;) {
            std::string::size_type comma = value.find(',', start);
            std::string name = trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            int code = key_named(name);
            if (name.empty()) {
                refuse(place, "an empty key name in the list of " + place.name);
                return;
            }
            if (code < 0) {
                refuse(place, "unknown key name \"" + name + "\" for " + place.name + " (the README lists the names)");
                return;
            }
            if (key_is_reserved(code)) {
                refuse(place, name + " switches fullscreen and cannot be " + place.name);
                return;
            }
            bool listed = false;
            for (int c : codes)
                listed = listed || c == code;
            if (!listed)
                codes.push_back(code);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        int control = control_named(place.name);
        out.settings.controls.keys[control] = codes;
        key_line[control] = place.line;
    }

    // A key that stands for two controls presses both; the player hears of it once.
    void check_shared_keys()
    {
        const control_map &map = out.settings.controls;
        for (int later = 0; later < CONTROL_COUNT; later++)
            for (int code : map.keys[later])
                for (int earlier = 0; earlier < later; earlier++) {
                    bool shared = false;
                    for (int c : map.keys[earlier])
                        shared = shared || c == code;
                    if (!shared)
                        continue;
                    int line = key_line[later] ? key_line[later] : key_line[earlier];
                    warn(line, std::string(key_name(code)) + " is bound to both " + control_name(earlier) + " and " +
                                   control_name(later) + "; it presses both");
                }
    }

    static bool whole_number(const std::string &text, long &number)
    {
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
    int key_line[CONTROL_COUNT] = {};   // line of each control's [keys] setting taken from the file
};

} // namespace

settings_reading read_settings(const std::string &path)
{
    settings_reading reading;
    std::string text;
    file_problem problem;
    if (!read_whole_file(path, text, problem)) {
        reading.state = problem.missing ? settings_file_state::missing : settings_file_state::unusable;
        if (!problem.missing)
            reading.warnings.push_back(located(path, problem) + "; every setting at its default, the file left as it is");
        return reading;
    }
    reading.state = settings_file_state::read;
    settings_reader reader(path, reading);
    reader.scan(text);
    reader.take_values();
    return reading;
}

std::string default_settings_text()
{
    const control_map &map = default_controls();
    std::string text =
        "# Veltrano's settings. A line starting with # is a comment; a setting left\n"
        "# out, or one the game cannot use, keeps its default (the game says which on\n"
        "# its terminal). The command line's options beat these for one run.\n"
        "\n"
        "[display]\n"
        "# Start in fullscreen: yes or no. F11 or Alt+Enter switch and write it here.\n"
        "fullscreen = no\n"
        "# The window's whole enlargement of the 320x240 screen: auto (the largest\n"
        "# that fits the desktop, up to 4) or a number (capped to what fits).\n"
        "scale = auto\n"
        "\n"
        "[keys]\n"
        "# The keys of each control, separated by commas, named as in the README\n"
        "# (Space, Enter, Left Ctrl, Right Shift, F, 1, Pad Enter, ...; case ignored).\n"
        "# The handheld's pad:\n";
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
    for (int c = CONTROL_B; c <= CONTROL_CLICK; c++)
        text += std::string(control_name(c)) + " = " + std::to_string(map.pad_button[control_button(c)]) + "\n";
    text += duel_settings_text();
    return text;
}

std::string text_with_fullscreen(const std::string &text, bool fullscreen)
{
    std::string setting = std::string("fullscreen = ") + (fullscreen ? "yes" : "no");
    std::vector<std::string> lines = lines_of(text);
    int section = SECTION_NONE;
    int display_header = -1;
    for (size_t i = 0; i < lines.size(); i++) {
        line_shape shape = shape_of(lines[i]);
        if (shape.kind == line_shape::section) {
            section = section_named(shape.name);
            if (section == SECTION_DISPLAY && display_header < 0)
                display_header = static_cast<int>(i);
        } else if (section == SECTION_DISPLAY && shape.kind != line_shape::blank &&
                   lowered(shape.name) == "fullscreen") {
            // The line the library reads, rewritten; the rest stays byte for byte.
            bool crlf = !lines[i].empty() && lines[i].back() == '\r';
            lines[i] = setting + (crlf ? "\r" : "");
            display_header = -2;
            break;
        }
    }
    if (display_header >= 0)
        lines.insert(lines.begin() + display_header + 1, setting);
    // A last line without its line end stays without.
    bool ends_open = !text.empty() && text.back() != '\n';
    std::string result;
    for (size_t i = 0; i < lines.size(); i++)
        result += lines[i] + (i + 1 < lines.size() || !ends_open ? "\n" : "");
    if (display_header == -1)
        result += std::string(result.empty() ? "" : ends_open ? "\n\n" : "\n") + "[display]\n" + setting + "\n";
    return result;
}

bool write_settings_file(const std::string &path, const std::string &text, std::string &why)
{
    std::string temp = path + ".tmp";
    struct stat old;
    bool had_file = stat(path.c_str(), &old) == 0;
    std::FILE *file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && written;
    if (had_file)
        fchmod(fileno(file), old.st_mode & 07777);
    written = fsync(fileno(file)) == 0 && written;
    int error = errno;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(written ? errno : error);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool save_fullscreen_setting(const std::string &path, bool fullscreen, std::string &why)
{
    std::string text;
    file_problem problem;
    if (!read_whole_file(path, text, problem)) {
        if (!problem.missing) {
            why = located(path, problem);
            return false;
        }
        text = default_settings_text();
    }
    std::string changed = text_with_fullscreen(text, fullscreen);
    if (changed == text && !problem.missing)
        return true;
    return write_settings_file(path, changed, why);
}
