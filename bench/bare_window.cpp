// The yardstick for the game's processor share on the desktop: a bare Allegro
// program that only shows a 320x240 8-bit picture in the same 3x window, 60
// times a second, paced as the game paces its frames. Runs for the seconds
// given (default 30), then leaves.

#include <allegro.h>

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    if (allegro_init() != 0)
        return 1;
    install_keyboard();
    install_timer();
    set_color_depth(8);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 960, 720, 0, 0) != 0)
        return 1;
    set_window_title("Bare");
    PALETTE palette;
    for (int i = 0; i < 256; i++)
        palette[i] = RGB{static_cast<unsigned char>(i / 4), static_cast<unsigned char>((i * 3) % 64),
                         static_cast<unsigned char>((255 - i) / 4), 0};
    set_palette(palette);
    BITMAP *picture = create_bitmap(320, 240);
    const auto period = std::chrono::nanoseconds(1000000000 / 60);
    auto next = std::chrono::steady_clock::now();
    const auto end = next + std::chrono::seconds(seconds);
    for (int frame = 0; std::chrono::steady_clock::now() < end; frame++) {
        // A picture that changes a little every frame, as the game's does.
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                picture->line[y][x] = static_cast<unsigned char>(x + y + frame);
        stretch_blit(picture, screen, 0, 0, 320, 240, 0, 0, 960, 720);
        next += period;
        std::this_thread::sleep_until(next);
    }
    destroy_bitmap(picture);
    allegro_exit();
    return 0;
}
END_OF_MAIN()
