// veltrano.cfg on the disk: read without waiting, checked as text, and F11's
// choice written back into it, through a symbolic link if it is one.

#include "config/settings_file.h"

#include "config/key_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

const std::string BYTE_ORDER_MARK = "\xef\xbb\xbf";

// Two digits at least, so 7 comes out as "0x07" and 27 as "0x1b".
std::string byte_code(unsigned char c)
{
    char code[8];
    std::snprintf(code, sizeof code, "0x%02x", c);
    return code;
}

// What a file that is not a regular one is, for the warning.
const char *kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

// How many bytes of valid UTF-8 start at `at` (1 for ASCII); 0 when the byte there starts none.
size_t utf8_length(const std::string &text, size_t at)
{
    // Where char is signed, a byte from 0x80 up would be negative and fail every range test below,
    // hence the cast.
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xbf;   // the second byte's range
    // 0xc0 and 0xc1 are left out because they could only start an overlong form of an ASCII
    // character.
    if (c >= 0xc2 && c <= 0xdf)
        length = 2;
    else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        // The narrowed second byte shuts out what the lead byte alone would let through: overlong
        // forms after 0xe0 and 0xf0, surrogates after 0xed, and code points above U+10FFFF after
        // 0xf4.
        if (c == 0xe0)
            low = 0xa0;
        if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        if (c == 0xf4)
            high = 0x8f;
    } else
        return 0;
    // A sequence cut off by the end of the text counts as invalid; this also keeps the loop below
    // from reading past the end.
    if (at + length > text.size())
        return 0;
    for (size_t i = 1; i < length; i++) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

// A file's lines with their own line ends ("\n", "\r\n", "\r", or "" for a last line without).
struct source_line {
    std::string text;
    std::string end;
};

// Joining every text and end again gives back the input exactly, which the F11 write-back relies
// on. "a\r\n\nb" becomes "a" with "\r\n", "" with "\n" and "b" with "". Empty input gives no
// lines, and a final line end starts no further line.
std::vector<source_line> split_lines(const std::string &text)
{
    std::vector<source_line> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find_first_of("\r\n", start);
        source_line line;
        if (end == std::string::npos) {
            line.text = text.substr(start);
            start = text.size();
        } else {
            line.text = text.substr(start, end - start);
            // CR and LF side by side are one line end; taken apart they would add an empty line
            // and shift every later line number.
            bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            line.end = crlf ? "\r\n" : text.substr(end, 1);
            start = end + line.end.size();
        }
        lines.push_back(line);
    }
    return lines;
}

// The file a path names once every symbolic link on the way is followed, also
// to a target that is not there yet.
std::string link_target(const std::string &path)
{
    std::string target = path;
    // The count ends a ring of links that point at each other, which would otherwise loop for
    // ever.
    for (int hops = 0; hops < 40; hops++) {
        char link[PATH_MAX];
        // readlink() fails on a plain file and on a name that does not exist, and either one ends
        // the walk with that name as the answer. It adds no terminator, so one byte of the buffer
        // is kept back for it.
        ssize_t length = readlink(target.c_str(), link, sizeof link - 1);
        if (length <= 0)
            break;
        link[length] = '\0';
        std::string::size_type slash = target.rfind('/');
        // A relative link counts from the folder that holds the link: "cfg/a" pointing to "../b"
        // becomes "cfg/../b". An absolute one replaces the whole path.
        target = link[0] == '/' || slash == std::string::npos ? std::string(link)
                                                                : target.substr(0, slash + 1) + link;
    }
    return target;
}

std::string folder_of(const std::string &path)
{
    std::string::size_type slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" and "x/a" gives "x".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string located(const std::string &path, const file_problem &problem)
{
    return path + (problem.line ? ":" + std::to_string(problem.line) : std::string()) + ": " + problem.what;
}

bool read_raw_file(const std::string &path, std::string &raw, file_problem &problem)
{
    // Not blocking: a FIFO would wait for a writer in open() and read() both.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Only an absent file sets the flag; one that exists but may not be opened is reported as
        // unreadable without it.
        problem.missing = errno == ENOENT;
        problem.what = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat info;
    // Asked of the open descriptor and not of the path, so the answer holds for the very file that
    // is read below, even if the name is replaced meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem.what = std::string(fstat(fd, &info) != 0 ? "cannot be read" : kind_of(info.st_mode)) +
                       ", not a regular file";
        close(fd);
        return false;
    }
    raw.clear();
    char buffer[4096];
    ssize_t got;
    // The size test stops the loop soon after the limit is passed, so a huge file is never loaded
    // whole. A file of exactly 65536 bytes still passes, as the comparison allows equality.
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && raw.size() <= static_cast<size_t>(MAX_SETTINGS_BYTES))
        raw.append(buffer, static_cast<size_t>(got));
    // Saved at once, since close() may overwrite errno.
    int error = errno;
    close(fd);
    if (got < 0) {
        problem.what = std::string("cannot be read (") + std::strerror(error) + ")";
        return false;
    }
    if (raw.size() > static_cast<size_t>(MAX_SETTINGS_BYTES)) {
        problem.what = "more than " + std::to_string(MAX_SETTINGS_BYTES / 1024) + " KB, too big for a settings file";
        return false;
    }
    return true;
}

bool checked_lines(const std::string &raw, std::vector<std::string> &lines,
                   std::vector<std::pair<int, std::string>> &warnings, file_problem &problem)
{
    // On a file shorter than the mark, compare() takes what there is and finds it unequal, so no
    // length check is needed.
    bool marked = raw.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0;
    std::vector<source_line> source = split_lines(marked ? raw.substr(BYTE_ORDER_MARK.size()) : raw);
    lines.clear();
    for (size_t i = 0; i < source.size(); i++) {
        int number = static_cast<int>(i) + 1;
        std::string text = source[i].text;
        std::string first_bad;
        int bad = 0;
        for (size_t at = 0; at < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[at]);
            // CR and LF cannot turn up here, as split_lines() has already taken them out. Bytes
            // from 0x80 up go on to the UTF-8 check.
            if ((c < 32 && c != '\t') || c == 127) {
                problem.line = number;
                problem.what = "not a text file (byte " + byte_code(c) + ")";
                return false;
            }
            size_t length = utf8_length(text, at);
            if (length == 0) {
                if (bad++ == 0)
                    first_bad = byte_code(c);
                text[at] = '?';
                length = 1;
            }
            at += length;
        }
        if (bad)
            warnings.emplace_back(number, (bad == 1 ? "byte " + first_bad + " is"
                                                    : std::to_string(bad) + " bytes (" + first_bad + ", ...) are") +
                                              " not UTF-8 and read as '?'; save the file as UTF-8");
        lines.push_back(text);
    }
    return true;
}

line_shape shape_of(const std::string &line)
{
    line_shape shape;
    std::string text = trimmed(line);
    if (text.empty() || text[0] == '#')
        return shape;
    if (text[0] == '[') {
        // Broken until every check below has passed. A broken section line always leaves with a
        // problem text, and text_with_fullscreen() tells it from a broken setting line by that.
        shape.kind = line_shape::broken;
        std::string::size_type close = text.find(']');
        std::string rest = close == std::string::npos ? "" : trimmed(text.substr(close + 1));
        shape.name = close == std::string::npos ? text : trimmed(text.substr(1, close - 1));
        if (close == std::string::npos)
            shape.problem = "\"" + text + "\" has no closing ]";
        else if (shape.name.empty())
            shape.problem = "no section name between [ and ]";
        else if (!rest.empty() && rest[0] != '#')
            shape.problem = "\"" + rest + "\" after the section's ] (only a # comment may follow it)";
        else
            shape.kind = line_shape::section;
        return shape;
    }
    // The name ends at a blank or at the '=' itself, so "fullscreen=yes" and "fullscreen = yes"
    // give the same name. The rest starts at that character and so still holds the '='.
    std::string::size_type end = text.find_first_of(" \t=");
    shape.name = text.substr(0, end);
    std::string rest = end == std::string::npos ? "" : trimmed(text.substr(end));
    // "= yes" has no name and "fullscreen yes" has no '='; both are broken, with the problem left
    // empty.
    if (shape.name.empty() || rest.empty() || rest[0] != '=') {
        shape.kind = line_shape::broken;
        return shape;
    }
    shape.kind = line_shape::setting;
    std::string value = rest.substr(1);
    // The first '#' starts the comment even with no blank before it, so a value cannot contain
    // one. "fullscreen =" is still a setting, with an empty value.
    std::string::size_type hash = value.find('#');
    if (hash != std::string::npos) {
        shape.comment = value.substr(hash);
        value.erase(hash);
    }
    shape.value = trimmed(value);
    return shape;
}

// Tries three ways in turn: rewrite the first fullscreen line under [display], else insert one
// right below the first [display] header, else append a new section at the end.
std::string text_with_fullscreen(const std::string &text, bool fullscreen)
{
    std::string setting = std::string("fullscreen = ") + (fullscreen ? "yes" : "no");
    bool marked = text.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0;
    std::vector<source_line> lines = split_lines(marked ? text.substr(BYTE_ORDER_MARK.size()) : text);
    // New lines end as the file's first line does.
    std::string line_end = !lines.empty() && !lines[0].end.empty() ? lines[0].end : "\n";
    bool in_display = false;
    int display_header = -1;
    bool rewritten = false;
    for (size_t i = 0; i < lines.size() && !rewritten; i++) {
        line_shape shape = shape_of(lines[i].text);
        // A broken section line also closes the section before it, so a fullscreen line below it
        // is not taken for one of [display].
        if (shape.kind == line_shape::section || (shape.kind == line_shape::broken && !shape.problem.empty())) {
            // A later [display] opens the section again, but only the first header is remembered
            // as the place for an insertion.
            in_display = shape.kind == line_shape::section && lowered(shape.name) == "display";
            if (in_display && display_header < 0)
                display_header = static_cast<int>(i);
        } else if (in_display && shape.kind != line_shape::blank && lowered(shape.name) == "fullscreen") {
            // The line the reader takes, rewritten (its comment kept); the rest stays byte for byte.
            lines[i].text = setting + (shape.comment.empty() ? "" : " " + shape.comment);
            rewritten = true;
        }
    }
    if (!rewritten && display_header >= 0) {
        // A header that is the file's last line may lack a line end; without one the new setting
        // would run on behind its ].
        if (lines[display_header].end.empty())
            lines[display_header].end = line_end;
        lines.insert(lines.begin() + display_header + 1, source_line{setting, line_end});
        // A last line without its line end stays without.
        if (display_header + 2 == static_cast<int>(lines.size()) && !text.empty() &&
            text.back() != '\n' && text.back() != '\r')
            lines.back().end.clear();
    }
    std::string result = marked ? BYTE_ORDER_MARK : "";
    for (const source_line &line : lines)
        result += line.text + line.end;
    // An empty line sets the new section apart: "a = 1\n" becomes "a = 1\n\n[display]\nfullscreen
    // = yes\n". In an empty file the header comes first, with no empty line above it.
    if (!rewritten && display_header < 0) {
        if (!lines.empty() && lines.back().end.empty())
            result += line_end;
        result += (lines.empty() ? "" : line_end) + "[display]" + line_end + setting + line_end;
    }
    return result;
}

bool write_settings_file(const std::string &path, const std::string &text, std::string &why)
{
    // Through a symbolic link: the link stays, its target gets the text.
    std::string target = link_target(path);
    std::string folder = folder_of(target);
    // Beside the target, because rename() works only within one file system. mkstemp() fills in
    // the X's in place, so temp holds the real name afterwards.
    std::string temp = target + ".XXXXXX";
    struct stat old;
    bool had_file = stat(target.c_str(), &old) == 0;
    // The mask can only be read by setting it, so it is put back at once.
    mode_t mask = umask(0);
    umask(mask);
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool written = true;
    // write() may take only part of the text, so each round goes on from where the last one
    // stopped. Empty text writes nothing and still succeeds.
    for (size_t done = 0; written && done < text.size();) {
        ssize_t put = write(fd, text.data() + done, text.size() - done);
        written = put > 0;
        done += written ? static_cast<size_t>(put) : 0;
    }
    // mkstemp() makes the file private to its owner. It gets the old file's permissions, or for a
    // new file the usual ones: a mask of 022 gives 0644.
    written = fchmod(fd, had_file ? old.st_mode & 07777 : 0666 & ~mask) == 0 && written;
    // Flushed before the rename; otherwise a crash could leave the settings' name on a file whose
    // text never reached the disk.
    written = fsync(fd) == 0 && written;
    int error = errno;
    written = close(fd) == 0 && written;
    // The rename is tried only when every earlier step worked, so until then the old settings stay
    // whole under their name.
    if (!written || std::rename(temp.c_str(), target.c_str()) != 0) {
        why = std::strerror(written ? errno : error);
        std::remove(temp.c_str());
        return false;
    }
    // The rename itself is on the disk once the folder is.
    int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or flushed does not fail the call, as the new text is already
    // in place under its name.
    if (folder_fd >= 0) {
        fsync(folder_fd);
        close(folder_fd);
    }
    return true;
}
