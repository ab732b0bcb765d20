#pragma once
// Runs the real game headless: a fresh working folder holding the built
// veltrano.dat and tbild.pcx, the headless back end with a script, and
// helpers to read what the run did.

#include "platform/headless.h"

#include <allegro.h>

#include <initializer_list>
#include <string>
#include <vector>

// A folder of its own for one test, entered for the test's life and removed after.
class scratch_folder {
public:
    scratch_folder();
    ~scratch_folder();
    const std::string &path() const { return dir; }
    // Links the game folder's veltrano.dat and tbild.pcx in.
    void add_game_files() const;
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;

private:
    std::string dir;
    std::string previous;
};

// The game never destroys title_image: it leaves the process right after.
// A test process that runs the game more than once frees it as the library
// stops (headless_platform::before_library_stops), or every run leaves one behind.
void free_title_image();

// One headless run of the whole program.
class game_run {
public:
    explicit game_run(input_script script);
    ~game_run();

    // Runs the program from start-up until it leaves; returns its exit status.
    // A stalled run (headless_stalled) frees what the game holds and fails the test with the report.
    int run();

    headless_platform platform;
    scratch_folder folder;

    // The events whose text starts with one of the prefixes, in order.
    std::vector<std::string> events_starting(const std::vector<std::string> &prefixes) const;
    // Index of the first event whose text equals `text` at or after `from`, or -1.
    int find_event(const std::string &text, int from = 0) const;
};

// The script that gets through the loading screen and the title quickly:
// a press for "Beliebige Taste", the joke lines, the title's fade, a press to leave it.
input_script through_title();

// A short pause for the screen to settle, then one clean press of each control, then a pause.
input_script presses(std::initializer_list<unsigned> controls);

// Path of the built game folder.
std::string game_folder();

// Index of a sample, tune or picture in game_data, or -1: names what the
// headless back end logs.
int game_object_index(const void *object);
// Frees the shared bitmaps a test made and the datafile it loaded, the way
// the game's shutdown would.
void release_game_objects();

// A copy of a bitmap's pixels that outlives the library (bitmaps do not:
// the run shuts Allegro down before the test looks at what it kept).
struct pixels {
    explicit pixels(BITMAP *bmp, int x = 0, int y = 0, int w = -1, int h = -1);
    int at(int x, int y) const { return data[y * w + x]; }
    int w, h;
    std::vector<unsigned char> data;
};

// Number of pixels of colour `colour` in the rectangle.
int count_colour_in(const pixels &p, int colour, int x, int y, int w, int h);
inline int count_colour_in(BITMAP *bmp, int colour, int x, int y, int w, int h)
{
    return count_colour_in(pixels(bmp), colour, x, y, w, h);
}
template <typename Picture> bool has_colour_in(const Picture &p, int colour, int x, int y, int w, int h)
{
    return count_colour_in(p, colour, x, y, w, h) > 0;
}
// Pixels that differ between the bitmap and the copy placed at (x, y) of it.
int differing_pixels(BITMAP *expected, const pixels &actual, int x = 0, int y = 0);

// The game's globals as a new process has them: a recording is played back by
// a new process, and tests that play a run and then its replay do both in one.
void fresh_game_state();
