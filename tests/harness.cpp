/*
 * Runs the whole game inside a test process and lets the test look at what it did. A game_run
 * enters a scratch folder, links the game files into it and selects its headless back end; run()
 * then plays the script through veltrano_main, and the recorded events can be searched by text.
 * Pixel copies are taken while the library is up and compared later. The game's globals and the
 * working folder belong to the process, so they carry over between runs unless they are put back.
 */
#include "harness.h"

#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "profile/profile.h"
#include "shell/game_objects.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "shell/startup.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string game_folder()
{
    return VELTRANO_GAME_DIR;
}

scratch_folder::scratch_folder()
{
    previous = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "veltrano-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so the folder's real name is known only after
    // this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    dir = pattern;
    fs::current_path(dir);
}

scratch_folder::~scratch_folder()
{
    // Errors are collected and dropped, because an exception leaving a destructor would end the
    // test process. The folder is left before it is removed, and remove_all deletes the links to
    // the game files without following them.
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(dir, ignored);
}

void scratch_folder::add_game_files() const
{
    // create_symlink throws when the name already exists, so this can be called only once per
    // folder.
    for (const char *name : {"veltrano.dat", "tbild.pcx"})
        fs::create_symlink(fs::path(game_folder()) / name, fs::path(dir) / name);
}

std::string scratch_folder::read(const std::string &name) const
{
    // A file that cannot be opened gives an empty string, the same as an empty file; exists()
    // tells the two apart.
    std::ifstream in(fs::path(dir) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool scratch_folder::exists(const std::string &name) const
{
    return fs::exists(fs::path(dir) / name);
}

void free_title_image()
{
    if (title_image)
        destroy_bitmap(title_image);
    title_image = nullptr;
}

game_run::game_run(input_script script) : platform(std::move(script))
{
    folder.add_game_files();
    platform.before_library_stops = free_title_image;
    platform.object_index = game_object_index;
    platform_select(&platform);
}

game_run::~game_run() = default;

int game_object_index(const void *object)
{
    for (int i = 0; game_data && game_data[i].type != DAT_END; i++)
        if (game_data[i].dat == object)
            return i;
    return -1;
}

void release_game_objects()
{
    for (BITMAP **b : {&back_buffer, &blank_15x15, &blank_3x3, &blank_32x30}) {
        if (*b)
            destroy_bitmap(*b);
        *b = nullptr;
    }
    if (game_data)
        unload_datafile(game_data);
    game_data = nullptr;
}

int game_run::run()
{
    try {
        return veltrano_main();
    } catch (const headless_stalled &) {
        // Free what the game holds, so the next test in this process starts
        // clean; the test itself fails with the message.
        shut_down();
        throw;
    }
}

std::vector<std::string> game_run::events_starting(const std::vector<std::string> &prefixes) const
{
    // rfind with position 0 matches only at the start of the text. The break below keeps an event
    // that fits two prefixes from being listed twice.
    std::vector<std::string> found;
    for (const platform_event &event : platform.events())
        for (const std::string &prefix : prefixes)
            if (event.text.rfind(prefix, 0) == 0) {
                found.push_back(event.text);
                break;
            }
    return found;
}

int game_run::find_event(const std::string &text, int from) const
{
    // To find the next match, pass the last index plus one; a start beyond the end gives -1.
    const auto &events = platform.events();
    for (int i = from; i < static_cast<int>(events.size()); i++)
        if (events[i].text == text)
            return i;
    return -1;
}

input_script through_title()
{
    // The idles are a little longer than the waits they cover: 2000 + 6 x 500 is 5000 ms, so the
    // first press at 5200 ms comes 200 ms after the pauses.
    input_script script;
    // Loading screen: 2000 + 6 x 500 ms of pauses, then "Beliebige Taste".
    script.idle(5200).tap(BTN_B, 100);
    // The joke lines, the black second and the fade-in take about 4.9 s.
    script.idle(5200).tap(BTN_B, 100);
    // The fade-out.
    script.idle(2000);
    return script;
}

input_script presses(std::initializer_list<unsigned> controls)
{
    input_script script;
    script.idle(50);
    for (unsigned c : controls)
        script.tap(c);
    script.idle(50);
    return script;
}

// A negative width or height means that of the whole bitmap, whatever x and y are. Points outside
// the bitmap read as -1 and are stored as 255: a 320 wide bitmap copied from x = 10 without a
// width has 255 in columns 310 to 319.
pixels::pixels(BITMAP *bmp, int x, int y, int width, int height)
    : w(width < 0 ? bmp->w : width), h(height < 0 ? bmp->h : height), data(static_cast<size_t>(w) * h)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            data[static_cast<size_t>(j) * w + i] = static_cast<unsigned char>(getpixel(bmp, x + i, y + j));
}

int count_colour_in(const pixels &p, int colour, int x, int y, int w, int h)
{
    int count = 0;
    // The rectangle is cut off at the right and bottom edges of the copy only, so x and y must not
    // be negative.
    for (int j = y; j < y + h && j < p.h; j++)
        for (int i = x; i < x + w && i < p.w; i++)
            if (p.at(i, j) == colour)
                count++;
    return count;
}

int differing_pixels(BITMAP *expected, const pixels &actual, int x, int y)
{
    // Nothing is cut off here: the whole of the expected bitmap, placed at (x, y), must lie inside
    // the copy, as at() does not check its range.
    int differing = 0;
    for (int j = 0; j < expected->h; j++)
        for (int i = 0; i < expected->w; i++)
            differing += getpixel(expected, i, j) != actual.at(x + i, y + j);
    return differing;
}

void fresh_game_state()
{
    profile = {0, 1, 0, 0, 0, 0, 0};
    current_slot = 1;
    duel_player[0] = duel_player[1] = duel_player_record{};
    duel.wins[0] = duel.wins[1] = 0;
    duel.ships[0] = duel.ships[1] = duel_ship{};
    for (int p = 0; p < 2; p++) {
        duel.shield_active[p].set(0);
        duel.shield_energy[p].set(0);
        duel.laser_energy[p].set(0);
        duel.laser_direction[p] = 0;
    }
    menu_choice = 0;
    arena = 0;
    presentation.palette_cycling = 0;
    presentation.cycle_frame_counter = 0;
    for (int &channel : presentation.cycle_channels)
        channel = 0;
    presentation.cycle_direction = 0;
    for (RGB &c : presentation.work_palette)
        c = RGB{0, 0, 0, 0};
}
