#pragma once
// The library, the game files and the shared bitmaps as start-up leaves them,
// without running the program: for tests that call one screen or one step of
// the game directly. The test owns the headless back end (so that it can be
// a specialised one) and keeps it alive for as long as this.

#include "harness.h"

class game_library {
public:
    explicit game_library(headless_platform &platform);
    ~game_library();
    game_library(const game_library &) = delete;
    game_library &operator=(const game_library &) = delete;

    // The library started and every shared object exists.
    bool ready() const { return started; }

    // The working folder for the test's life (slot files land here).
    scratch_folder folder;

private:
    headless_platform &platform;
    bool started = false;
};

// What the screen's play area showed: the back buffer as presented.
inline pixels presented(BITMAP *screen_bitmap)
{
    return pixels(screen_bitmap, 0, 20, 320, 200);
}
