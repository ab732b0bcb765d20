// Watches the whole X screen for a while and prints the largest number of
// pixels of one colour seen in any single grab: the desktop tests catch what
// the game shows only briefly (the laser beam is on screen for 100 ms).
// Usage: x11_colour_watch <#RRGGBB> <milliseconds> [pause between grabs, ms (2)]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    unsigned wanted = 0;
    if (argc < 3 || argc > 4 || std::sscanf(argv[1], "#%6x", &wanted) != 1) {
        std::fprintf(stderr, "usage: x11_colour_watch <#RRGGBB> <milliseconds> [pause between grabs, ms]\n");
        return 2;
    }
    const int pause_ms = argc == 4 ? std::atoi(argv[3]) : 2;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_colour_watch: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
    long best = 0;
    // A little tolerance per channel, as the screenshots' colour tests allow.
    auto near = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 4; };
    while (std::chrono::steady_clock::now() < until) {
        XImage *image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image)
            break;
        // Each grab quick, also on a machine that gives this program little of
        // the processor: the 32-bit pixels read straight from the image where
        // they are laid out so (Xvfb's 24-bit screens are), XGetPixel otherwise.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        long count = 0;
        for (int y = 0; y < image->height; y++) {
            const auto *row = reinterpret_cast<const unsigned char *>(image->data) + y * image->bytes_per_line;
            for (int x = 0; x < image->width; x++) {
                const unsigned long p =
                    direct ? (unsigned long)row[4 * x] | (unsigned long)row[4 * x + 1] << 8 |
                                 (unsigned long)row[4 * x + 2] << 16
                           : XGetPixel(image, x, y);
                count += near((p >> 16) & 255, (wanted >> 16) & 255) && near((p >> 8) & 255, (wanted >> 8) & 255) &&
                         near(p & 255, wanted & 255);
            }
        }
        XDestroyImage(image);
        if (count > best)
            best = count;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    std::printf("%ld\n", best);
    XCloseDisplay(display);
    return 0;
}
