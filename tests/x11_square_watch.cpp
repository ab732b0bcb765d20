// Grabs one small square of the X screen as often as the server allows for a
// while, and prints one line a grab: how many of the square's border pixels
// are black, how many pixels of the ring just outside it are not, and a
// checksum of the border and the ring (it changes as the picture moves). A
// sprite standing on a black square shows a black border inside a ring of
// colour, in a single grab.
// Usage: x11_square_watch <x> <y> <size> <scale> <milliseconds>
//   x, y: the square's top left corner on the screen; size: its side in game
//   pixels; scale: screen pixels per game pixel (each game pixel is read at
//   its middle).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: x11_square_watch <x> <y> <size> <scale> <milliseconds>\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), size = std::atoi(argv[3]), scale = std::atoi(argv[4]);
    const int ms = std::atoi(argv[5]);
    if (size < 3 || scale < 1 || x < scale || y < scale) {
        std::fprintf(stderr, "x11_square_watch: the square and its ring must lie on the screen\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_square_watch: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    // The square with a ring of one game pixel around it.
    const int side = (size + 2) * scale;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        XImage *image = XGetImage(display, root, x - scale, y - scale, side, side, AllPlanes, ZPixmap);
        if (!image) {
            std::fprintf(stderr, "x11_square_watch: the square lies off the screen\n");
            XCloseDisplay(display);
            return 1;
        }
        int border_black = 0, ring_coloured = 0;
        unsigned long checksum = 0;
        for (int j = 0; j < size + 2; j++) {
            for (int i = 0; i < size + 2; i++) {
                const bool ring = i == 0 || j == 0 || i == size + 1 || j == size + 1;
                const bool border = !ring && (i == 1 || j == 1 || i == size || j == size);
                if (!ring && !border)
                    continue;
                const unsigned long p = XGetPixel(image, i * scale + scale / 2, j * scale + scale / 2);
                const bool black = (p & 0xffffff) == 0;
                checksum = checksum * 31 + (p & 0xffffff);
                border_black += border && black;
                ring_coloured += ring && !black;
            }
        }
        XDestroyImage(image);
        std::printf("%d %d %lx\n", border_black, ring_coloured, checksum);
    }
    XCloseDisplay(display);
    return 0;
}
