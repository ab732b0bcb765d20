// Takes a picture of the whole X screen into a PNG file, as `import -window
// root` does, in a few milliseconds of processor time: the desktop tests take
// hundreds of pictures while the game plays beside them.
// Usage: x11_shot <file.png>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// One colour channel of a pixel: where its mask lies and how wide it is, to
// scale the channel to 8 bits.
struct channel_mask {
    unsigned long mask;
    int shift = 0;
    unsigned long top;
    explicit channel_mask(unsigned long m) : mask(m)
    {
        while (m && !(m & 1)) {
            m >>= 1;
            shift++;
        }
        top = m;
    }
    unsigned char operator()(unsigned long pixel) const
    {
        return static_cast<unsigned char>(top ? ((pixel & mask) >> shift) * 255 / top : 0);
    }
};

bool write_png(const char *path, int width, int height, const std::vector<unsigned char> &rgb)
{
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Little compression: the picture is read back once or twice and thrown away.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, &rgb[static_cast<size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_shot <file.png>\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_shot: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "x11_shot: the screen could not be read\n");
        XCloseDisplay(display);
        return 1;
    }
    const int width = image->width, height = image->height;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // Xvfb's 24-bit screens hold 32-bit pixels in the machine's order: read
    // straight from the image there, through XGetPixel otherwise.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    const channel_mask red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const unsigned long pixel =
                direct ? reinterpret_cast<const unsigned int *>(image->data + y * image->bytes_per_line)[x]
                       : XGetPixel(image, x, y);
            unsigned char *out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = red(pixel);
            out[1] = green(pixel);
            out[2] = blue(pixel);
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (!write_png(argv[1], width, height, rgb)) {
        std::fprintf(stderr, "x11_shot: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
