#pragma once
// The game's icon: the first player's ship on a dark round badge. The asset
// build writes it as the menu icons; the desktop window shows the same picture.

#include <allegro.h>

#include <vector>

// Square sizes, in pixels, of the menu icons.
constexpr int MENU_ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One square picture, 4 bytes a pixel: red, green, blue, alpha; rows top to bottom.
struct ship_icon {
    int size;
    std::vector<unsigned char> pixels;   // size * size * 4
    unsigned char *at(int x, int y) { return &pixels[(y * size + x) * 4]; }
    const unsigned char *at(int x, int y) const { return &pixels[(y * size + x) * 4]; }
};

// The icon at `size` from an 8-bit ship sprite (colour 0 see-through) and the
// palette its colours come from (components 0 to 63).
ship_icon make_ship_icon(BITMAP *ship, const RGB *palette, int size);

// Icons of the given sizes as the window property _NET_WM_ICON holds them: for
// each, its width and height, then a 0xAARRGGBB value per pixel.
std::vector<unsigned long> net_wm_icon_values(BITMAP *ship, const RGB *palette, const std::vector<int> &sizes);
