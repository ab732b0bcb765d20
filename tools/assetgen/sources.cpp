/*
 * Turns the editable text sources into a palette, named pixel grids and a glyph font. Each loader
 * reads its whole file into lines first and then takes them one by one, switching on the first
 * word. The grid and font loaders gather rows under a current item and store it through a local
 * finish step, which runs when the next item starts and once more after the last line. Rejected
 * input goes to source_error, which ends the process, so the loaders return no error values.
 */
#include "sources.h"

#include <array>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

void source_error(const std::string &file, int line, const std::string &what)
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

namespace {

// A comment starts with '#' followed by a blank (or the line's end), at the
// start of a line or after a blank, so that grids may use '#' as a pixel.
std::string strip_comment(const std::string &line)
{
    std::string s = line;
    // "set 1 0 0 0 # black" is cut at the '#', but the row "##.#" stays whole: no '#' in it has a
    // blank or line edge on both sides.
    for (size_t i = 0; i < s.size(); i++)
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t') &&
            (i + 1 == s.size() || s[i + 1] == ' ' || s[i + 1] == '\t' || s[i + 1] == '\r')) {
            s = s.substr(0, i);
            break;
        }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

// A bare file name gives ".", so the result can always be joined with "/" and another name.
std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Blank lines are kept, so index plus one is the line number in error messages.
std::vector<std::string> read_lines(const std::string &path)
{
    std::ifstream in(path);
    if (!in) source_error(path, 0, "cannot open");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

void load_palette_script(const std::string &path, PALETTE pal)
{
    // Entries that no command touches stay black.
    for (int i = 0; i < PAL_SIZE; i++) pal[i].r = pal[i].g = pal[i].b = pal[i].filler = 0;
    // Tells an entry deliberately set to black from one never set, which copy needs.
    std::vector<bool> set(PAL_SIZE, false);
    auto lines = read_lines(path);
    for (size_t n = 0; n < lines.size(); n++) {
        std::string s = strip_comment(lines[n]);
        if (s.empty()) continue;
        std::istringstream in(s);
        std::string cmd;
        in >> cmd;
        auto component = [&](int v) {
            if (v < 0 || v > 63) source_error(path, n + 1, "component outside 0..63");
            return static_cast<unsigned char>(v);
        };
        if (cmd == "set") {
            int i, r, g, b;
            // The index is checked here, before it is used to address pal.
            if (!(in >> i >> r >> g >> b) || i < 0 || i > 255) source_error(path, n + 1, "bad set");
            pal[i].r = component(r), pal[i].g = component(g), pal[i].b = component(b);
            set[i] = true;
        } else if (cmd == "copy") {
            int d, src;
            if (!(in >> d >> src) || d < 0 || d > 255 || src < 0 || src > 255 || !set[src])
                source_error(path, n + 1, "bad copy (source must be set before)");
            // Copies the colour as it is now; a later change to the source entry does not carry
            // over.
            pal[d] = pal[src];
            set[d] = true;
        } else if (cmd == "ramp") {
            int a, b;
            // Rejecting b <= a also keeps the division by b - a below from being by zero.
            if (!(in >> a >> b) || a < 0 || b > 255 || b <= a) source_error(path, n + 1, "bad ramp range");
            std::vector<std::array<int, 3>> stops;
            std::string tok;
            while (in >> tok) {
                int r, g, bl;
                if (std::sscanf(tok.c_str(), "%d,%d,%d", &r, &g, &bl) != 3) source_error(path, n + 1, "bad stop");
                stops.push_back({r, g, bl});
            }
            if (stops.size() < 2) source_error(path, n + 1, "a ramp needs two stops");
            for (int i = a; i <= b; i++) {
                // t is the position along the stops. For "ramp 0 4" with three stops, entry 1 has
                // t = 0.5, halfway between stops 0 and 1, and entry 2 has t = 1, exactly stop 1.
                double t = double(i - a) / (b - a) * (stops.size() - 1);
                // The last entry has t = stops.size() - 1; the clamp keeps k + 1 inside the list
                // and lets f reach 1 there, which yields the last stop itself.
                size_t k = std::min(static_cast<size_t>(t), stops.size() - 2);
                double f = t - k;
                int c[3];
                for (int j = 0; j < 3; j++) c[j] = int(stops[k][j] + (stops[k + 1][j] - stops[k][j]) * f + 0.5);
                pal[i].r = component(c[0]), pal[i].g = component(c[1]), pal[i].b = component(c[2]);
                set[i] = true;
            }
        } else {
            source_error(path, n + 1, "unknown command " + cmd);
        }
    }
}

namespace {

// Parses what follows "legend" on one line.
void parse_legend(std::istringstream &in, std::map<char, int> &legend, const std::string &path, int line)
{
    std::string chars;
    // Without a third number the read of step fails at the end of the line and leaves this 1 in
    // place.
    int start, step = 1;
    if (!(in >> chars >> start)) source_error(path, line, "bad legend");
    in >> step;
    // The length decides the form, so "legend - 5" maps the character '-' itself.
    if (chars.size() == 3 && chars[1] == '-') {
        for (char c = chars[0]; c <= chars[2]; c++) legend[c] = start + (c - chars[0]) * step;
    } else if (chars.size() == 1) {
        legend[chars[0]] = start;
    } else {
        source_error(path, line, "legend wants one character or a range a-h");
    }
}

// Takes only the legend lines and skips all others, so includes inside an included file are not
// followed.
void read_legend(const std::string &path, std::map<char, int> &legend)
{
    auto lines = read_lines(path);
    for (size_t n = 0; n < lines.size(); n++) {
        std::istringstream in(strip_comment(lines[n]));
        std::string cmd;
        if (in >> cmd && cmd == "legend") parse_legend(in, legend, path, n + 1);
    }
}

}  // namespace

std::map<std::string, pixel_grid> load_grids(const std::string &path)
{
    std::map<char, int> legend{{'.', 0}};
    std::map<std::string, pixel_grid> grids;
    auto lines = read_lines(path);
    std::string current;
    bool mirror = false;
    std::vector<std::string> rows;
    std::vector<int> row_lines;
    // Does nothing when no grid is open, so every boundary may call it. Characters are looked up
    // only here, not when a row is read.
    auto finish = [&]() {
        if (current.empty()) return;
        pixel_grid g;
        g.h = rows.size();
        g.w = rows.empty() ? 0 : rows[0].size();
        for (size_t r = 0; r < rows.size(); r++) {
            if (static_cast<int>(rows[r].size()) != g.w)
                source_error(path, row_lines[r], "row width differs in grid " + current);
            for (char c : rows[r]) {
                auto it = legend.find(c);
                if (it == legend.end()) source_error(path, row_lines[r], std::string("no legend for '") + c + "'");
                g.px.push_back(static_cast<uint8_t>(it->second));
            }
        }
        if (g.w == 0 || g.h == 0) source_error(path, row_lines.empty() ? 0 : row_lines[0], "empty grid " + current);
        if (mirror) {  // the rows hold the left half up to the middle column
            pixel_grid full;
            // The middle column is not doubled: half rows 3 wide give 5 columns, read from x = 0,
            // 1, 2, 1, 0.
            full.w = 2 * g.w - 1;
            full.h = g.h;
            for (int y = 0; y < g.h; y++)
                for (int x = 0; x < full.w; x++) full.px.push_back(g.at(x < g.w ? x : full.w - 1 - x, y));
            g = full;
        }
        grids[current] = g;
        current.clear();
        rows.clear();
        row_lines.clear();
    };
    for (size_t n = 0; n < lines.size(); n++) {
        std::string s = strip_comment(lines[n]);
        std::istringstream in(s);
        std::string cmd;
        in >> cmd;
        if (cmd == "legend") {
            // The open grid must be closed before the legend changes, or its rows would be decoded
            // with entries written below it.
            finish();
            parse_legend(in, legend, path, n + 1);
        } else if (cmd == "include") {
            finish();
            std::string file;
            in >> file;
            // The name is relative to the including file, not to the working directory.
            read_legend(dir_of(path) + "/" + file, legend);
        } else if (cmd == "grid") {
            finish();
            std::string option;
            in >> current >> option;
            // With no option the string is empty, which also resets mirror after a mirrored grid.
            mirror = option == "mirror";
        } else if (s.empty()) {
            // A line holding only a comment is empty by now too, so it ends the grid as well.
            finish();
        } else if (!current.empty()) {
            rows.push_back(s);
            row_lines.push_back(n + 1);
        } else {
            source_error(path, n + 1, "pixels outside a grid");
        }
    }
    finish();
    return grids;
}

int glyph_font::width_of(int c) const
{
    // A fixed advance applies even to characters without a glyph; otherwise those move the pen by
    // 0.
    if (advance) return advance;
    auto it = glyphs.find(c);
    return it == glyphs.end() ? 0 : it->second.w + 1;
}

glyph_font load_glyph_font(const std::string &path)
{
    glyph_font f;
    auto lines = read_lines(path);
    // -1 means no open glyph; character codes go through unsigned char and are never negative.
    int current = -1;
    pixel_grid g;
    int start_line = 0;
    auto finish = [&]() {
        if (current < 0) return;
        // The height line must therefore come before the first glyph is closed.
        if (g.h != f.height) source_error(path, start_line, "glyph is not as high as the font");
        f.glyphs[current] = g;
        current = -1;
    };
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string &raw = lines[n];
        std::string s = raw;
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        // Unlike in grid files, blank lines and comments do not end a glyph.
        if (s.empty() || s[0] == ';') continue;  // ';' starts a comment: '#' is ink here
        std::istringstream in(s);
        std::string cmd;
        in >> cmd;
        if (cmd == "height") {
            in >> f.height;
        } else if (cmd == "advance") {
            in >> f.advance;
        } else if (cmd == "char") {
            finish();
            std::string what;
            in >> what;
            current = what == "space" ? ' ' : static_cast<unsigned char>(what[0]);
            if (what.size() != 1 && what != "space") source_error(path, n + 1, "char wants one character");
            g = pixel_grid();
            start_line = n + 1;
        } else if (current >= 0) {
            // The first row fixes the width for the rest.
            if (g.h == 0) g.w = s.size();
            if (static_cast<int>(s.size()) != g.w) source_error(path, n + 1, "glyph row width differs");
            for (char c : s) {
                if (c != '#' && c != '.') source_error(path, n + 1, "glyph rows use only '#' and '.'");
                g.px.push_back(c == '#');
            }
            g.h++;
        } else {
            source_error(path, n + 1, "rows outside a glyph");
        }
    }
    finish();
    // All printable ASCII characters are required; glyphs beyond them are optional.
    for (int c = 32; c <= 126; c++)
        if (!f.glyphs.count(c)) source_error(path, 0, std::string("no glyph for '") + char(c) + "'");
    return f;
}
