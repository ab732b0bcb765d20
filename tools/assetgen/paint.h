#pragma once

// Small drawing helpers shared by the generator's pictures.

#include "sources.h"

#include <allegro.h>

#include <functional>
#include <string>

// Named palette ranges (see assets/palette.txt).
namespace pal {
constexpr int STAR = 16;       // 16..25 twinkle ramp (cycled)
constexpr int STEEL = 26;      // 26..41 greys
constexpr int SPACE = 42;      // 42..47 deep blues
constexpr int VIOLET = 59;     // 59..63
constexpr int BLUE = 73;       // 73..80 first player
constexpr int CYAN = 81;       // 81..88
constexpr int RED = 89;        // 89..96 second player
constexpr int GOLD = 97;       // 97..104
constexpr int GREEN = 105;     // 105..112
constexpr int PURPLE = 113;    // 113..120
constexpr int MAGENTA = 121;   // 121..128
constexpr int YELLOW = 129;    // 129..136
constexpr int RUST = 137;      // 137..144
constexpr int FIRE = 145;      // 145..152, white-hot to ember
constexpr int SMOKE = 153;     // 153..160, light to dark
constexpr int NEBULA = 161;    // 161..176
constexpr int LOGO = 177;      // 177..192, pale gold to deep red
constexpr int PLANET = 193;    // 193..208
constexpr int DUSK = 224;      // 224..239
// Entries that shimmer while a mission runs.
constexpr int TWINKLE_A = 240, TWINKLE_B = 241, STAR_STILL = 242, GLOW = 243;  // GLOW: 243..247
constexpr int STAR_DIM = 248, STAR_WARM = 249, BEACON = 250, RUNNING = 251;     // RUNNING: 251..255
}  // namespace pal

// Deterministic noise in [0, 1) for pixel (x, y) and a seed.
double noise(int x, int y, int seed);

// Smooth value noise in [0, 1), with a period of wrap_y rows (0 = none).
double smooth_noise(double x, double y, double scale, int seed, int wrap_y = 0);

// 4x4 ordered-dither threshold in [0, 1).
double bayer(int x, int y);

BITMAP *new_bitmap(int w, int h);
BITMAP *bitmap_from_grid(const pixel_grid &g);
pixel_grid grid_from_bitmap(BITMAP *bmp);

pixel_grid rotate_cw(const pixel_grid &g);
pixel_grid flip_x(const pixel_grid &g);
pixel_grid flip_y(const pixel_grid &g);
// Lays the non-zero pixels of top over base (where base is zero if under_only).
void overlay(pixel_grid &base, const pixel_grid &top, bool under_only);

// Draws a grid scaled by s with its colour-0 pixels left out.
void draw_grid(BITMAP *dst, const pixel_grid &g, int x, int y, int s = 1);

// Text in a glyph font, scaled by s; colour(px, py) picks the colour of each
// ink pixel from its position inside the text block (0..w-1, 0..h-1).
int text_width(const glyph_font &f, const std::string &text, int s = 1);
void draw_text(BITMAP *dst, const glyph_font &f, const std::string &text, int x, int y, int s,
               const std::function<int(int, int)> &colour);
// Same, with a one-pixel outline (scaled) and a drop shadow.
void draw_logo_text(BITMAP *dst, const glyph_font &f, const std::string &text, int x, int y, int s,
                    const std::function<int(int, int)> &colour, int outline, int shadow, int shadow_dx,
                    int shadow_dy);

// A field of stars over the whole bitmap; rows wrap when wrap is set, so that
// the last row meets the first.
void draw_starfield(BITMAP *dst, int count, int seed, bool shimmer, bool wrap);
