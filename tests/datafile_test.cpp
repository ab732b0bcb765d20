// A damaged veltrano.dat, as a copy interrupted half-way leaves it: start-up,
// run headless, must stop with the one-line error a missing datafile gives and
// exit status 1, wherever the file was cut, plain or packed. The library's own
// loader crashes on every one of these files.

#include "harness.h"
#include "shell/assets.h"
#include "shell/datafile_check.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const bytes &data, size_t length)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(length));
}

uint32_t big_endian(const bytes &data, size_t at)
{
    return (uint32_t(data.at(at)) << 24) | (uint32_t(data.at(at + 1)) << 16) | (uint32_t(data.at(at + 2)) << 8) |
           data.at(at + 3);
}

// Where one object lies in a datafile that is not packed as a whole.
struct object_span {
    size_t properties;   // first byte of its first property
    size_t type;         // its type
    size_t contents;     // first byte after the chunk's two sizes
    size_t end;          // first byte after it
};

// The objects of a plain or object-by-object packed datafile, read with the
// layout the dat tool writes: header, then per object its properties ("prop",
// id, size, text), its type, the chunk's raw and unpacked sizes, the raw bytes.
std::vector<object_span> layout(const bytes &data)
{
    const uint32_t PROP = DAT_ID('p', 'r', 'o', 'p');
    std::vector<object_span> objects;
    size_t at = 12;
    for (uint32_t i = 0; i < big_endian(data, 8); i++) {
        object_span span{at, 0, 0, 0};
        while (big_endian(data, at) == PROP)
            at += 12 + big_endian(data, at + 8);
        span.type = at;
        span.contents = at + 12;
        span.end = span.contents + big_endian(data, at + 4);
        at = span.end;
        objects.push_back(span);
    }
    return objects;
}

struct cut {
    const char *where;
    std::function<size_t(const std::vector<object_span> &, size_t file_size)> at;
};

size_t middle(const object_span &o) { return (o.contents + o.end) / 2; }

const cut CUTS[] = {
    {"inside the header", [](auto &, size_t) { return size_t{6}; }},
    {"inside the first object's name", [](auto &o, size_t) { return o[0].properties + 14; }},
    {"between a name and its type", [](auto &o, size_t) { return o[SND_GAME_LOOP].type + 2; }},
    {"inside a chunk's sizes", [](auto &o, size_t) { return o[SPR_SHIP1_MOVE_LEFT].type + 7; }},
    {"inside the credits music", [](auto &o, size_t) { return middle(o[MUS_CREDITS]); }},
    {"inside the menu music", [](auto &o, size_t) { return middle(o[MUS_MENU]); }},
    {"inside a sample", [](auto &o, size_t) { return middle(o[SND_GAME_LOOP]); }},
    {"inside a sample's header", [](auto &o, size_t) { return o[SND_SHOT].contents + 5; }},
    {"inside a sprite", [](auto &o, size_t) { return middle(o[SPR_ENEMY_SEEKER]); }},
    {"inside a bitmap's header", [](auto &o, size_t) { return o[BMP_TITLE].contents + 3; }},
    {"inside the mission background", [](auto &o, size_t) { return middle(o[BMP_MISSION_BACKGROUND]); }},
    {"inside the palette", [](auto &o, size_t) { return middle(o[PAL_GAME]); }},
    {"after the last whole bitmap", [](auto &o, size_t) { return o[BMP_ARENA_3].end; }},
    {"inside the menu font", [](auto &o, size_t) { return middle(o[FONT_MENU]); }},
    {"inside the message font", [](auto &o, size_t) { return middle(o[FONT_MESSAGE]); }},
    {"one byte short", [](auto &, size_t size) { return size - 1; }},
    // Where a copy stopped in the first reports.
    {"at 16 bytes", [](auto &, size_t) { return size_t{16}; }},
    {"at 1,000 bytes", [](auto &, size_t) { return size_t{1000}; }},
    {"at 50,000 bytes", [](auto &, size_t) { return size_t{50000}; }},
    {"at 400,000 bytes", [](auto &, size_t size) { return std::min(size_t{400000}, size / 2); }},
    {"at 700,000 bytes", [](auto &, size_t size) { return std::min(size_t{700000}, size - 100); }},
};

// From the main menu: down twice to "Ende" and confirm.
input_script through_title_to_end()
{
    input_script script = through_title();
    script.idle(100).tap(PAD_DOWN).tap(PAD_DOWN).tap(BTN_B).idle(100);
    return script;
}

// The game's datafile, plain and repacked by the dat tool object by object
// (-c1) and as a whole (-c2), made once for all the tests.
class damaged_datafile : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        copies = new fs::path(fs::temp_directory_path() / ("veltrano-dat-" + std::to_string(getpid())));
        fs::create_directories(*copies);
        for (const char *packing : {"-c1", "-c2"}) {
            fs::path copy = *copies / (std::string(packing + 1) + ".dat");
            fs::copy_file(fs::path(game_folder()) / "veltrano.dat", copy);
            std::string command = std::string(DAT_TOOL) + " -n0 -s1 " + packing + " " + copy.string() + " >/dev/null";
            if (std::system(command.c_str()) != 0)
                packing_failed += command + " failed\n";
        }
    }
    // Each test fails when the copies were not made (a failure in
    // SetUpTestSuite alone would only mark the tests skipped).
    void SetUp() override { ASSERT_EQ(packing_failed, ""); }
    static void TearDownTestSuite()
    {
        fs::remove_all(*copies);
        delete copies;
    }

    static std::string packing_failed;  // the dat commands that failed, a line each
    static bytes packed(const char *name) { return read_file((*copies / name).string()); }

    // Start-up on the first `length` bytes of `data` as veltrano.dat: the clear
    // error, status 1, the library shut down again, nothing loaded, no launcher.
    static void expect_clear_error(const bytes &data, size_t length)
    {
        game_run run(through_title_to_end());
        fs::remove(fs::path(run.folder.path()) / "veltrano.dat");
        write_file(run.folder.path() + "/veltrano.dat", data, length);
        testing::internal::CaptureStderr();
        int status = run.run();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err.rfind("veltrano: veltrano.dat ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_GE(run.find_event("stop_library"), 0);
        EXPECT_EQ(run.find_event("run_launcher /usr/gp2x/gp2xmenu"), -1);
        EXPECT_EQ(run.find_event("play_midi 47 loop"), -1);
        EXPECT_EQ(game_data, nullptr);
    }

    // A whole copy starts to the title music. (One run per test: the game
    // keeps the title picture until its process ends.)
    static void expect_start(const bytes &data)
    {
        game_run run(through_title_to_end());
        fs::remove(fs::path(run.folder.path()) / "veltrano.dat");
        write_file(run.folder.path() + "/veltrano.dat", data, data.size());
        EXPECT_EQ(run.run(), 0);
        EXPECT_GE(run.find_event("play_midi 47 loop"), 0);
    }

    static fs::path *copies;
};

fs::path *damaged_datafile::copies = nullptr;
std::string damaged_datafile::packing_failed;

void expect_every_cut_refused(const bytes &data, void (*expect)(const bytes &, size_t))
{
    std::vector<object_span> objects = layout(data);
    ASSERT_EQ(objects.size(), size_t{ASSET_COUNT});
    ASSERT_EQ(objects.back().end, data.size());
    for (const cut &c : CUTS) {
        size_t at = c.at(objects, data.size());
        SCOPED_TRACE(std::string(c.where) + " (" + std::to_string(at) + " of " + std::to_string(data.size()) +
                     " bytes)");
        ASSERT_LT(at, data.size());
        expect(data, at);
    }
}

TEST_F(damaged_datafile, a_plain_file_cut_anywhere_gives_the_clear_error_and_status_one)
{
    expect_every_cut_refused(read_file(game_folder() + "/veltrano.dat"), expect_clear_error);
}

TEST_F(damaged_datafile, a_file_packed_object_by_object_cut_anywhere_gives_the_clear_error)
{
    expect_every_cut_refused(packed("c1.dat"), expect_clear_error);
}

TEST_F(damaged_datafile, a_file_packed_as_a_whole_cut_anywhere_gives_the_clear_error)
{
    bytes data = packed("c2.dat");
    for (size_t at : {size_t{3}, size_t{9}, size_t{100}, data.size() / 3, data.size() / 2, data.size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(at) + " of " + std::to_string(data.size()));
        expect_clear_error(data, at);
    }
}

TEST_F(damaged_datafile, a_whole_file_packed_object_by_object_starts)
{
    expect_start(packed("c1.dat"));
}

TEST_F(damaged_datafile, a_whole_file_packed_as_a_whole_starts)
{
    expect_start(packed("c2.dat"));
}

// Damage that keeps the length: counts, sizes and types that do not hold.
struct change {
    const char *what;
    const char *message;   // what the error line says
    std::function<void(bytes &, const std::vector<object_span> &)> make;
};

void put_big_endian(bytes &data, size_t at, uint32_t value, int width = 4)
{
    for (int i = 0; i < width; i++)
        data.at(at + i) = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
}

const change CHANGES[] = {
    {"87 objects", "holds 87 objects, the game needs 88", [](bytes &d, auto &) { put_big_endian(d, 8, 87); }},
    {"89 objects", "holds 89 objects, the game needs 88", [](bytes &d, auto &) { put_big_endian(d, 8, 89); }},
    {"not a datafile", "is not a datafile of the game", [](bytes &d, auto &) { d[4] = 'X'; }},
    {"a sample where a bitmap belongs", "object 2 is of type \"SAMP\", the game needs \"BMP \"",
     [](bytes &d, auto &o) { put_big_endian(d, o[2].type, DAT_SAMPLE); }},
    {"a huge property", "object 3 has a property of impossible size",
     [](bytes &d, auto &o) { put_big_endian(d, o[3].properties + 8, 0x7fffff00); }},
    {"a bitmap wider than its data", "object 82 is cut short",
     [](bytes &d, auto &o) { put_big_endian(d, o[BMP_TITLE].contents + 2, 321, 2); }},
    {"a 16-bit bitmap", "object 82 is not an 8-bit bitmap",
     [](bytes &d, auto &o) { put_big_endian(d, o[BMP_TITLE].contents, 16, 2); }},
    {"a sample longer than its data", "object 36 is cut short",
     [](bytes &d, auto &o) { put_big_endian(d, o[SND_HIT].contents + 4, 0x10000); }},
    {"a music track longer than its data", "object 47 is cut short",
     [](bytes &d, auto &o) { put_big_endian(d, o[MUS_MENU].contents + 2, 0x7fffffff); }},
    {"a font glyph taller than its data", "object 87 is cut short",
     [](bytes &d, auto &o) { put_big_endian(d, o[FONT_MESSAGE].contents + 15, 0x4000, 2); }},
    {"a font of the old 8x8 layout", "object 86 is a font of an unknown layout",
     [](bytes &d, auto &o) { put_big_endian(d, o[FONT_MENU].contents, 8, 2); }},
};

TEST_F(damaged_datafile, counts_types_and_sizes_that_do_not_hold_are_named)
{
    bytes whole = read_file(game_folder() + "/veltrano.dat");
    std::vector<object_span> objects = layout(whole);
    scratch_folder folder;
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
    for (const change &c : CHANGES) {
        SCOPED_TRACE(c.what);
        bytes data = whole;
        c.make(data, objects);
        write_file(folder.path() + "/veltrano.dat", data, data.size());
        const char *fault = nullptr;
        EXPECT_EQ(load_game_data("veltrano.dat", &fault), nullptr);
        ASSERT_NE(fault, nullptr);
        EXPECT_NE(std::string(fault).find(c.message), std::string::npos) << fault;
        EXPECT_EQ(std::string(fault).rfind("veltrano.dat ", 0), 0u) << fault;
    }
    allegro_exit();
}

} // namespace
