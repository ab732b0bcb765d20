/*
 * Supplies the pixel work the pictures are built on: repeatable noise and dithering, turning and
 * layering of pixel grids, and scaled drawing of grids, text and stars on 8-bit bitmaps. Nothing
 * is kept between calls, and randomness comes from hashing coordinates with a seed, so the same
 * arguments give the same pixels. In grids 0 means an empty pixel, which layering and drawing
 * leave out. Functions that return a bitmap hand it to the caller to destroy.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

double noise(int x, int y, int seed)
{
    // The mixing is done in unsigned arithmetic, where overflow wraps by definition and negative
    // coordinates are valid input too.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits and divides by 2^24, so the largest result is 16777215/16777216, just under 1.
    return (h & 0xffffff) / double(0x1000000);
}

double smooth_noise(double x, double y, double scale, int seed, int wrap_y)
{
    // When wrapping, the cells are stretched a little so that a whole number
    // of them spans wrap_y rows.
    int cells_y = wrap_y ? std::max(1, static_cast<int>(std::lround(wrap_y / scale))) : 0;
    // For wrap_y 400 and scale 64, 6.25 rounds to 6 cells of about 66.7 rows each.
    double scale_y = wrap_y ? double(wrap_y) / cells_y : scale;
    double fx = x / scale, fy = y / scale_y;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    // Eases both fractions so that the slope is zero at the cell borders; plain linear blending
    // would show creases there.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto corner = [&](int cx, int cy) {
        // Row cells_y reads the same values as row 0, which closes the seam. The second modulo is
        // for negative rows, as % keeps the sign.
        if (cells_y) cy = ((cy % cells_y) + cells_y) % cells_y;
        return noise(cx, cy, seed);
    };
    double a = corner(x0, y0), b = corner(x0 + 1, y0), c = corner(x0, y0 + 1), d = corner(x0 + 1, y0 + 1);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

double bayer(int x, int y)
{
    static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Adding 0.5 centres the sixteen steps, giving 1/32 to 31/32, never 0 or 1.
    return (M[y & 3][x & 3] + 0.5) / 16.0;
}

BITMAP *new_bitmap(int w, int h)
{
    BITMAP *b = create_bitmap_ex(8, w, h);
    // create_bitmap_ex does not clear the memory it returns, so the picture has to start from
    // colour 0 here.
    clear_to_color(b, 0);
    return b;
}

BITMAP *bitmap_from_grid(const pixel_grid &g)
{
    BITMAP *b = new_bitmap(g.w, g.h);
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) putpixel(b, x, y, g.at(x, y));
    return b;
}

pixel_grid grid_from_bitmap(BITMAP *bmp)
{
    pixel_grid g;
    g.w = bmp->w;
    g.h = bmp->h;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) g.px.push_back(static_cast<uint8_t>(getpixel(bmp, x, y)));
    return g;
}

pixel_grid rotate_cw(const pixel_grid &g)
{
    pixel_grid r;
    r.w = g.h;
    r.h = g.w;
    r.px.resize(g.px.size());
    // Source row h-1 becomes the left column and row 0 the right one, so a nose at the top ends up
    // pointing right.
    for (int y = 0; y < r.h; y++)
        for (int x = 0; x < r.w; x++) r.at(x, y) = g.at(y, g.h - 1 - x);
    return r;
}

pixel_grid flip_x(const pixel_grid &g)
{
    pixel_grid r = g;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) r.at(x, y) = g.at(g.w - 1 - x, y);
    return r;
}

pixel_grid flip_y(const pixel_grid &g)
{
    pixel_grid r = g;
    for (int y = 0; y < g.h; y++)
        for (int x = 0; x < g.w; x++) r.at(x, y) = g.at(x, g.h - 1 - y);
    return r;
}

void overlay(pixel_grid &base, const pixel_grid &top, bool under_only)
{
    // The grids are lined up at their top left corners and only the area they share is touched.
    for (int y = 0; y < base.h && y < top.h; y++)
        for (int x = 0; x < base.w && x < top.w; x++)
            if (top.at(x, y) && (!under_only || !base.at(x, y))) base.at(x, y) = top.at(x, y);
}

void draw_grid(BITMAP *dst, const pixel_grid &g, int x, int y, int s)
{
    for (int gy = 0; gy < g.h; gy++)
        for (int gx = 0; gx < g.w; gx++)
            if (g.at(gx, gy)) rectfill(dst, x + gx * s, y + gy * s, x + gx * s + s - 1, y + gy * s + s - 1, g.at(gx, gy));
}

int text_width(const glyph_font &f, const std::string &text, int s)
{
    int w = 0;
    for (unsigned char c : text) w += f.width_of(c);
    return w * s;
}

void draw_text(BITMAP *dst, const glyph_font &f, const std::string &text, int x, int y, int s,
               const std::function<int(int, int)> &colour)
{
    int pen = 0;
    for (unsigned char c : text) {
        const pixel_grid &g = f.glyphs.at(c);
        for (int gy = 0; gy < g.h; gy++)
            for (int gx = 0; gx < g.w; gx++) {
                if (!g.at(gx, gy)) continue;
                for (int sy = 0; sy < s; sy++)
                    for (int sx = 0; sx < s; sx++) {
                        // Counted from the start of the whole text, so a colour function can run
                        // one gradient across all the letters.
                        int px = pen * s + gx * s + sx, py = gy * s + sy;
                        putpixel(dst, x + px, y + py, colour(px, py));
                    }
            }
        pen += f.width_of(c);
    }
}

void draw_logo_text(BITMAP *dst, const glyph_font &f, const std::string &text, int x, int y, int s,
                    const std::function<int(int, int)> &colour, int outline, int shadow, int shadow_dx,
                    int shadow_dy)
{
    auto solid = [](int c) { return [c](int, int) { return c; }; };
    // The shadow is the text stepped pixel by pixel out to its offset.
    int steps = std::max(std::abs(shadow_dx), std::abs(shadow_dy));
    // An offset of 3, 4 takes four steps: (0,1), (1,2), (2,3), (3,4). With no offset the loop does
    // not run, so nothing is divided by zero.
    for (int d = 1; d <= steps; d++)
        draw_text(dst, f, text, x + shadow_dx * d / steps, y + shadow_dy * d / steps, s, solid(shadow));
    for (int oy = -1; oy <= 1; oy++)
        for (int ox = -1; ox <= 1; ox++)
            if (ox || oy) draw_text(dst, f, text, x + ox, y + oy, s, solid(outline));
    // Drawn last so that the face covers the outline and shadow where they overlap.
    draw_text(dst, f, text, x, y, s, colour);
}

void draw_starfield(BITMAP *dst, int count, int seed, bool shimmer, bool wrap)
{
    const int W = dst->w, H = dst->h;
    auto put = [&](int x, int y, int c) {
        // Only rows wrap; a pixel past the left or right edge is dropped below.
        if (wrap) y = ((y % H) + H) % H;
        if (x >= 0 && x < W && y >= 0 && y < H) putpixel(dst, x, y, c);
    };
    for (int i = 0; i < count; i++) {
        int x = static_cast<int>(noise(i, 1, seed) * W);
        int y = static_cast<int>(noise(i, 2, seed) * H);
        // One value picks the kind against rising limits: about 45% dust, 25% dim, 14% and 9%
        // single points, 5.5% crosses and 1.5% long rays. Each property uses its own second
        // argument, so they vary independently.
        double kind = noise(i, 3, seed);
        if (kind < 0.45) {
            put(x, y, pal::SPACE + 3 + static_cast<int>(noise(i, 4, seed) * 3));  // faint blue dust
        } else if (kind < 0.70) {
            put(x, y, pal::STAR_DIM);
        } else if (kind < 0.84) {
            put(x, y, shimmer ? (noise(i, 5, seed) < 0.5 ? pal::TWINKLE_A : pal::TWINKLE_B) : pal::STAR + 6);
        } else if (kind < 0.93) {
            put(x, y, pal::STAR_STILL);
        } else if (kind < 0.985) {  // a small cross
            int c = noise(i, 6, seed) < 0.5 ? pal::STAR_WARM : (shimmer ? pal::TWINKLE_B : pal::STAR + 8);
            put(x, y, 15);
            put(x - 1, y, c);
            put(x + 1, y, c);
            put(x, y - 1, c);
            put(x, y + 1, c);
        } else {  // a bright star with long rays
            int c = shimmer ? pal::TWINKLE_A : pal::STAR + 7;
            put(x, y, 15);
            for (int d = 1; d <= 3; d++) {
                // The ray fades outwards: c at distance 1, then STAR + 1 and STAR + 0.
                int cc = d == 1 ? c : pal::STAR + 3 - d;
                put(x - d, y, cc);
                put(x + d, y, cc);
                put(x, y - d, cc);
                put(x, y + d, cc);
            }
            put(x - 1, y - 1, pal::STAR + 2);
            put(x + 1, y + 1, pal::STAR + 2);
            put(x - 1, y + 1, pal::STAR + 2);
            put(x + 1, y - 1, pal::STAR + 2);
        }
    }
}
