#pragma once
// Reference pictures: the 320x240 screen with the palette in force, kept as
// palette PNGs (one byte a pixel, the game's own palette indices), compared
// index for index and colour for colour.

#include <array>
#include <string>
#include <vector>

struct palette_picture {
    int w = 0, h = 0;
    std::vector<unsigned char> index;                // w*h palette indices, row by row
    std::array<unsigned char, 256 * 3> colours{};    // 8-bit red, green, blue of every entry
};

// The screen as it stands, with the palette the library shows it in.
palette_picture capture_screen();

bool write_png(const std::string &path, const palette_picture &p);
// False with a reason when the file cannot be read as an 8-bit palette PNG.
bool read_png(const std::string &path, palette_picture &p, std::string &why);

// Compares with the reference PNG. Empty when they are the same; otherwise a
// message naming what differs and the two files written into `out_dir`: the
// actual picture and a difference picture (red: another palette index; yellow:
// the same index in another colour; grey: the same).
std::string compare_with_reference(const palette_picture &actual, const std::string &reference_path,
                                   const std::string &out_dir, const std::string &name);
