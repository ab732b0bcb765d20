// iconmake: the menu icon, made from the game's own art: the first player's
// ship with its engine lit, on a dark round badge, in the hicolor sizes.
//
//   iconmake <veltrano.dat> <outdir>
//
// Writes <outdir>/<N>x<N>/apps/veltrano.png for every size N.

#include "shell/assets.h"

#include <allegro.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The badge behind the ship, RGBA; its rim a little lighter.
const unsigned char BADGE[4] = {12, 16, 48, 255};
const unsigned char RIM[4] = {60, 72, 140, 255};

struct rgba_image {
    int size;
    std::vector<unsigned char> pixels;   // size * size * 4
    unsigned char *at(int x, int y) { return &pixels[(y * size + x) * 4]; }
};

void put(unsigned char *dst, const unsigned char *colour)
{
    for (int i = 0; i < 4; i++)
        dst[i] = colour[i];
}

rgba_image make_icon(BITMAP *ship, const RGB *palette, int size)
{
    rgba_image image{size, std::vector<unsigned char>(size * size * 4, 0)};
    // The badge: a disc filling the square, drawn from 16 px up.
    if (size >= 32) {
        double r = size / 2.0, rim = size / 24.0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                double dx = x + 0.5 - r, dy = y + 0.5 - r, d2 = dx * dx + dy * dy;
                if (d2 <= r * r)
                    put(image.at(x, y), d2 >= (r - rim) * (r - rim) ? RIM : BADGE);
            }
    }
    // The ship at the largest whole scale that leaves a margin, centred.
    int room = size >= 32 ? size * 3 / 4 : size;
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

bool write_png(const std::string &path, rgba_image &image)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.size, image.size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.size; y++)
        png_write_row(png, image.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

bool make_folder(const std::string &path)
{
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <veltrano.dat> <outdir>\n", argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(8);
    DATAFILE *data = load_datafile(argv[1]);
    if (!data) {
        std::fprintf(stderr, "iconmake: cannot load %s\n", argv[1]);
        return 1;
    }
    BITMAP *ship = static_cast<BITMAP *>(data[SPR_SHIP1_MOVE_UP].dat);
    const RGB *palette = static_cast<const RGB *>(data[PAL_GAME].dat);
    std::string out = argv[2];
    make_folder(out);
    for (int size : SIZES) {
        std::string folder = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        rgba_image image = make_icon(ship, palette, size);
        if (!make_folder(folder) || !make_folder(folder + "/apps") || !write_png(folder + "/apps/veltrano.png", image)) {
            std::fprintf(stderr, "iconmake: cannot write %s/apps/veltrano.png\n", folder.c_str());
            return 1;
        }
    }
    unload_datafile(data);
    return 0;
}
