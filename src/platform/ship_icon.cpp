/*
 * Draws the ship as a square RGBA picture and packs such pictures into one flat list for the
 * window property. Each picture starts see-through, gets the badge if large enough, then the ship,
 * which wins where they overlap.
 */
#include "platform/ship_icon.h"

#include <algorithm>

namespace {

// The badge behind the ship, RGBA; its rim a little lighter.
const unsigned char BADGE[4] = {12, 16, 48, 255};
const unsigned char RIM[4] = {60, 72, 140, 255};

void put(unsigned char *dst, const unsigned char *colour)
{
    for (int i = 0; i < 4; i++)
        dst[i] = colour[i];
}

} // namespace

ship_icon make_ship_icon(BITMAP *ship, const RGB *palette, int size)
{
    ship_icon image{size, std::vector<unsigned char>(size * size * 4, 0)};
    // The badge: a disc filling the square, drawn from 32 px up.
    if (size >= 32) {
        double r = size / 2.0, rim = size / 24.0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                // Distances run from pixel centres, hence the half: at size 32, r is 16 and the
                // corner pixel's d2 is 480.5, beyond 256, so it stays see-through.
                double dx = x + 0.5 - r, dy = y + 0.5 - r, d2 = dx * dx + dy * dy;
                if (d2 <= r * r)
                    put(image.at(x, y), d2 >= (r - rim) * (r - rim) ? RIM : BADGE);
            }
    }
    // The ship at the largest whole scale that leaves a margin, centred.
    int room = size >= 32 ? size * 3 / 4 : size;
    // Whole division keeps sprite pixels square: a 20x16 ship at size 64 has room 48, scale 2 and
    // left 12. A scale of 0 becomes 1, and the bounds test below then crops a ship larger than the
    // picture.
    int scale = room / std::max(ship->w, ship->h);
    if (scale < 1)
        scale = 1;
    int left = (size - ship->w * scale) / 2, top = (size - ship->h * scale) / 2;
    for (int y = 0; y < ship->h * scale; y++)
        for (int x = 0; x < ship->w * scale; x++) {
            int index = getpixel(ship, x / scale, y / scale);
            int px = left + x, py = top + y;
            if (index == 0 || px < 0 || py < 0 || px >= size || py >= size)
                continue;   // colour 0 is the sprite's see-through background
            const RGB &c = palette[index];
            unsigned char colour[4] = {static_cast<unsigned char>(c.r * 255 / 63),
                                       static_cast<unsigned char>(c.g * 255 / 63),
                                       static_cast<unsigned char>(c.b * 255 / 63), 255};
            put(image.at(px, py), colour);
        }
    return image;
}

std::vector<unsigned long> net_wm_icon_values(BITMAP *ship, const RGB *palette, const std::vector<int> &sizes)
{
    std::vector<unsigned long> values;
    for (int size : sizes) {
        ship_icon icon = make_ship_icon(ship, palette, size);
        values.push_back(static_cast<unsigned long>(size));
        values.push_back(static_cast<unsigned long>(size));
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const unsigned char *p = icon.at(x, y);
                // One element holds one pixel, even where unsigned long has 64 bits. Widening
                // before the shift keeps alpha 255 from overflowing a signed int.
                values.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                                 static_cast<unsigned long>(p[1]) << 8 | p[2]);
            }
    }
    return values;
}
