/*
 * Copies the Allegro screen into a palette picture, moves such pictures to and from 8-bit palette
 * PNGs, and reports how one differs from a stored reference. A captured picture goes to the
 * comparison, which reads the reference itself and writes PNGs only when something differs.
 * Colours are held as 8-bit values throughout, so the library's 0..63 palette is scaled once, at
 * capture.
 */
#include "reference_picture.h"

#include <allegro.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

// A 0..63 palette component as the screen shows it.
unsigned char eight_bit(int v)
{
    // Adding 31, about half the divisor, rounds to the nearest value: 32 gives 8191 / 63 = 130,
    // where plain division gives 129. The ends stay exact, 0 to 0 and 63 to 255.
    return static_cast<unsigned char>((v * 255 + 31) / 63);
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};

} // namespace

palette_picture capture_screen()
{
    palette_picture p;
    p.w = screen->w;
    p.h = screen->h;
    p.index.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.index[static_cast<size_t>(y) * p.w + x] = static_cast<unsigned char>(getpixel(screen, x, y));
    PALETTE pal;
    get_palette(pal);
    for (int i = 0; i < 256; i++) {
        p.colours[3 * i] = eight_bit(pal[i].r);
        p.colours[3 * i + 1] = eight_bit(pal[i].g);
        p.colours[3 * i + 2] = eight_bit(pal[i].b);
    }
    return p;
}

bool write_png(const std::string &path, const palette_picture &p)
{
    std::unique_ptr<FILE, file_closer> f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null png leaves info null too, so this one test covers both failures.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so this must come before the calls that can
    // fail. The file is opened earlier and is still closed by its owner on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    // At bit depth 8 a row is exactly w bytes, which lets the index rows be written without
    // packing.
    png_set_IHDR(png, info, p.w, p.h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < 256; i++)
        entries[i] = {p.colours[3 * i], p.colours[3 * i + 1], p.colours[3 * i + 2]};
    png_set_PLTE(png, info, entries, 256);
    png_write_info(png, info);
    for (int y = 0; y < p.h; y++)
        png_write_row(png, const_cast<png_bytep>(&p.index[static_cast<size_t>(y) * p.w]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool read_png(const std::string &path, palette_picture &p, std::string &why)
{
    std::unique_ptr<FILE, file_closer> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        why = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "libpng failed";
        return false;
    }
    // An error in the header, palette or rows lands here. By then p may be partly filled, so
    // callers must use it only after true.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = path + " is not a readable PNG";
        return false;
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // Tested before p is touched, and needed because the rows below are read straight into w bytes
    // each.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        why = path + " is not an 8-bit palette PNG";
        return false;
    }
    p.w = static_cast<int>(png_get_image_width(png, info));
    p.h = static_cast<int>(png_get_image_height(png, info));
    png_colorp entries = nullptr;
    int count = 0;
    // The entries belong to libpng, so they are copied before the read struct is destroyed.
    png_get_PLTE(png, info, &entries, &count);
    // A PNG may hold fewer than 256 entries; the rest become black instead of keeping what p held
    // before.
    p.colours.fill(0);
    for (int i = 0; i < count && i < 256; i++) {
        p.colours[3 * i] = entries[i].red;
        p.colours[3 * i + 1] = entries[i].green;
        p.colours[3 * i + 2] = entries[i].blue;
    }
    p.index.resize(static_cast<size_t>(p.w) * p.h);
    for (int y = 0; y < p.h; y++)
        png_read_row(png, &p.index[static_cast<size_t>(y) * p.w], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::string compare_with_reference(const palette_picture &actual, const std::string &reference_path,
                                   const std::string &out_dir, const std::string &name)
{
    palette_picture expected;
    std::string why;
    std::string report;
    // A non-empty report means the pictures can't be compared pixel by pixel. The comparison is
    // then skipped, but both files are still written.
    if (!read_png(reference_path, expected, why)) {
        report = why;
    } else if (expected.w != actual.w || expected.h != actual.h) {
        report = "the reference is " + std::to_string(expected.w) + "x" + std::to_string(expected.h);
    }
    palette_picture diff;
    diff.w = actual.w;
    diff.h = actual.h;
    // Entry 0 stays black, so a difference picture is all black when no comparison was possible.
    diff.index.assign(actual.index.size(), 0);
    const unsigned char grey[3] = {60, 60, 60}, red[3] = {255, 0, 0}, yellow[3] = {255, 255, 0};
    for (int c = 0; c < 3; c++) {
        diff.colours[3 + c] = grey[c];
        diff.colours[6 + c] = red[c];
        diff.colours[9 + c] = yellow[c];
    }
    long other_index = 0, other_colour = 0;
    int first_x = -1, first_y = -1;
    if (report.empty()) {
        for (int y = 0; y < actual.h; y++)
            for (int x = 0; x < actual.w; x++) {
                const size_t i = static_cast<size_t>(y) * actual.w + x;
                const int a = actual.index[i], e = expected.index[i];
                bool same_colour = true;
                for (int c = 0; c < 3; c++)
                    same_colour = same_colour && actual.colours[3 * a + c] == expected.colours[3 * e + c];
                // The index decides first: two indices that show the same colour still count as
                // another index. Index 7 on both sides with unequal colours counts as another
                // colour and is drawn with entry 3, yellow.
                if (a != e)
                    other_index++;
                else if (!same_colour)
                    other_colour++;
                diff.index[i] = a != e ? 2 : !same_colour ? 3 : 1;
                // -1 marks that nothing was found yet; scanning row by row makes this the topmost
                // differing pixel, leftmost in its row.
                if ((a != e || !same_colour) && first_x < 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        if (other_index == 0 && other_colour == 0)
            return "";
        report = std::to_string(other_index) + " pixels of another palette index and " +
                 std::to_string(other_colour) + " of the same index in another colour, the first at (" +
                 std::to_string(first_x) + ", " + std::to_string(first_y) + ")";
        if (first_x >= 0) {
            const size_t i = static_cast<size_t>(first_y) * actual.w + first_x;
            report += ": index " + std::to_string(expected.index[i]) + " expected, " +
                      std::to_string(actual.index[i]) + " seen";
        }
    }
    // Opening a file for writing does not create its folder, so this comes before both writes. A
    // folder that already exists is no error.
    std::filesystem::create_directories(out_dir);
    const std::string actual_path = out_dir + "/" + name + ".actual.png";
    const std::string diff_path = out_dir + "/" + name + ".difference.png";
    write_png(actual_path, actual);
    write_png(diff_path, diff);
    return name + ": " + report + "; the picture seen is " + actual_path + ", the difference " + diff_path;
}
