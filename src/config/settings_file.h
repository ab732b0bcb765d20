#pragma once
// The settings file's bytes: read once, checked, split into lines; and the
// lines of its syntax as both the reader and the F11 write-back see them.

#include <string>
#include <utility>
#include <vector>

// The file is small; anything bigger than this is not a settings file.
constexpr long MAX_SETTINGS_BYTES = 64 * 1024;

// Why a file cannot be read as settings: the line (0 for the whole file) and what is wrong.
struct file_problem {
    int line = 0;
    std::string what;
    bool missing = false;   // there is no such file (or a symbolic link to none)
};

// "<path>:<line>: what" (no line for the whole file).
std::string located(const std::string &path, const file_problem &problem);

// Reads the whole file as it is on the disk, without waiting on anything: a
// FIFO, a folder or a device is refused unread, and so is a file too big for
// settings.
bool read_raw_file(const std::string &path, std::string &raw, file_problem &problem);

// The file's lines as the game reads them: the byte-order mark dropped, split
// at LF, CRLF or CR, each byte that is not UTF-8 read as '?' with a warning
// {line, what} for its line. False, with the problem, for a file that is not
// text (a control character other than a tab).
bool checked_lines(const std::string &raw, std::vector<std::string> &lines,
                   std::vector<std::pair<int, std::string>> &warnings, file_problem &problem);

// One line of the file.
struct line_shape {
    enum kind_t { blank, section, setting, broken } kind = blank;
    std::string name;      // the section's name, blanks trimmed; the setting's name; a broken line's first word
    std::string value;     // a setting's value, blanks trimmed, without its comment
    std::string comment;   // a setting's trailing comment, from its '#'
    std::string problem;   // what is wrong with a broken section line; "" for a broken setting line
};

line_shape shape_of(const std::string &line);

// `text` with [display] fullscreen set, every other line and comment kept as it is.
std::string text_with_fullscreen(const std::string &text, bool fullscreen);

// Puts `text` in `path` the way the slots are written: a temporary file
// beside it, flushed to the disk, renamed over it, the folder flushed too.
// Through a symbolic link (also one whose target is not there yet) the
// link's target is written and the link stays. False with the reason.
bool write_settings_file(const std::string &path, const std::string &text, std::string &why);
