// What a presented frame costs: the copy with palette cycling (headless, so
// only the game's own work is timed), and the desktop window's scaled copy.
// The desktop figure needs an X display: run under xvfb-run with a
// 1024x768 screen for the 3x window.

#include "platform/desktop.h"
#include "platform/headless.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

static void present_frame_with_cycling(benchmark::State &state)
{
    headless_platform headless{input_script{}};
    platform_select(&headless);
    headless.start_library();
    headless.open_screen();
    back_buffer = create_bitmap(320, 200);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            putpixel(back_buffer, x, y, (x + y) & 255);
    init_palette_cycling();
    presentation.palette_cycling = 1;
    for (auto _ : state)
        present_frame();
    presentation.palette_cycling = 0;
    destroy_bitmap(back_buffer);
    back_buffer = nullptr;
    headless.stop_library();
}
BENCHMARK(present_frame_with_cycling);

static void desktop_scaled_display(benchmark::State &state)
{
    platform_backend *desktop = desktop_backend();
    if (!desktop->start_library() || (desktop->install_timer(), !desktop->open_screen())) {
        state.SkipWithError("no X display");
        return;
    }
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            putpixel(screen, x, y, (x * 3 + y) & 255);
    for (auto _ : state)
        desktop_refresh_display();
    desktop->stop_library();
}
BENCHMARK(desktop_scaled_display)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
