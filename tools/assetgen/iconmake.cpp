// iconmake: the menu icon, made from the game's own art: the first player's
// ship with its engine lit, on a dark round badge, in the hicolor sizes.
//
//   iconmake <veltrano.dat> <outdir>
//
// Writes <outdir>/<N>x<N>/apps/veltrano.png for every size N.

#include "platform/ship_icon.h"
#include "shell/assets.h"

#include <allegro.h>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Any failure after the file is opened closes it again and returns false, which makes main stop
// with an error; a partly written file may stay on disk.
bool write_png(const std::string &path, ship_icon &image)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error in a later call jumps back to this setjmp with a non-zero value, so this one
    // branch cleans up for them all. If info is null the test stops before png is used.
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
    // fclose writes out what is still buffered, so a full disk may only show up here.
    return std::fclose(file) == 0;
}

bool make_folder(const std::string &path)
{
    // Makes a single level, so the parent must exist first; a name that is already there counts as
    // success, which lets the tool run again.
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
    // Must come before load_datafile, which converts bitmaps to the current depth; at 8 bits the
    // pixels stay palette indices.
    set_color_depth(8);
    DATAFILE *data = load_datafile(argv[1]);
    if (!data) {
        std::fprintf(stderr, "iconmake: cannot load %s\n", argv[1]);
        return 1;
    }
    BITMAP *ship = static_cast<BITMAP *>(data[SPR_SHIP1_MOVE_UP].dat);
    const RGB *palette = static_cast<const RGB *>(data[PAL_GAME].dat);
    std::string out = argv[2];
    // The result is not checked: if this fails, the first size folder cannot be made either and
    // the loop reports it.
    make_folder(out);
    for (int size : MENU_ICON_SIZES) {
        std::string folder = out + "/" + std::to_string(size) + "x" + std::to_string(size);
        ship_icon image = make_ship_icon(ship, palette, size);
        if (!make_folder(folder) || !make_folder(folder + "/apps") || !write_png(folder + "/apps/veltrano.png", image)) {
            std::fprintf(stderr, "iconmake: cannot write %s/apps/veltrano.png\n", folder.c_str());
            return 1;
        }
    }
    unload_datafile(data);
    return 0;
}
