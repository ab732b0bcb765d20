#pragma once

// Readers for the editable art sources under assets/: the palette script, the
// pixel grids and the glyph grids.

#include <allegro.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Stops the generator with a message naming the file and line.
[[noreturn]] void source_error(const std::string &file, int line, const std::string &what);

// Reads assets/palette.txt into pal (components 0..63).
void load_palette_script(const std::string &path, PALETTE pal);

// A rectangle of palette indices.
struct pixel_grid {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[y * w + x]; }
    uint8_t &at(int x, int y) { return px[y * w + x]; }
};

// A grid file holds named grids written one character per pixel:
//   legend a-h 73      characters a..h stand for palette indices 73..80
//   legend a-d 26 2    ... 26, 28, 30, 32
//   legend # 7         one character
//   include legend.txt legends from another file
//   grid NAME          then the rows; a blank line or the next keyword ends it
//   grid NAME mirror   the rows hold the left half up to the middle column
// '.' is palette index 0 unless a legend says otherwise.
std::map<std::string, pixel_grid> load_grids(const std::string &path);

// A glyph grid file: "height N" and "advance N" (0 = proportional: glyph width
// plus one blank column), then per glyph "char C" (or "char space") and rows
// of '#' (ink) and '.' (blank), all glyph rows as high as the font.
struct glyph_font {
    int height = 0;
    int advance = 0;
    std::map<int, pixel_grid> glyphs;  // ink = 1
    int width_of(int c) const;          // pixels the pen moves for c
};
glyph_font load_glyph_font(const std::string &path);
