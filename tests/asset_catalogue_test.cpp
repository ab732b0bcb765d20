// Checks the built veltrano.dat (in the working directory) object by object
// against the catalogue, and shows on small hand-made objects that the checks
// catch the faults they are there for.

#include "catalogue.h"
#include "shell/asset_check.h"
#include "shell/assets.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

std::string joined(const std::vector<std::string> &problems)
{
    std::string s;
    for (const std::string &p : problems) s += p + "\n";
    return s;
}

void start_allegro()
{
    static bool started = false;
    if (!started) {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(8);
        started = true;
    }
}

class BuiltDatafile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        start_allegro();
        data = load_datafile("veltrano.dat");
    }
    static void TearDownTestSuite()
    {
        if (data) unload_datafile(data);
        data = nullptr;
    }
    void SetUp() override { ASSERT_NE(data, nullptr) << "veltrano.dat not found in the working directory"; }
    static DATAFILE *data;
};
DATAFILE *BuiltDatafile::data = nullptr;

TEST(Catalogue, ListsEveryIndexOfTheHeaderOnceInOrder)
{
    const auto &table = asset_catalogue();
    ASSERT_EQ(static_cast<int>(table.size()), ASSET_COUNT);
    for (int i = 0; i < ASSET_COUNT; i++) EXPECT_EQ(table[i].index, i) << table[i].name;
}

// The game checks the types itself at start-up; the two must agree.
TEST(Catalogue, AgreesWithTheTypesTheGameChecksAtStartUp)
{
    for (const catalogue_entry &e : asset_catalogue()) {
        int type = e.kind == asset_kind::bitmap    ? DAT_BITMAP
                   : e.kind == asset_kind::sample  ? DAT_SAMPLE
                   : e.kind == asset_kind::midi    ? DAT_MIDI
                   : e.kind == asset_kind::font    ? DAT_FONT
                                                   : DAT_PALETTE;
        EXPECT_EQ(expected_asset_type(e.index), type) << e.name;
    }
}

TEST_F(BuiltDatafile, HoldsExactlyTheCataloguedObjects)
{
    EXPECT_EQ(datafile_count(data), ASSET_COUNT);
}

} // namespace

// A catalogue entry shows as its object's name in test output (found by
// argument-dependent lookup, so beside the type, not in the unnamed namespace).
void PrintTo(const catalogue_entry &entry, std::ostream *out)
{
    *out << entry.name;
}

namespace {

class BuiltObject : public BuiltDatafile, public ::testing::WithParamInterface<catalogue_entry> {};

// Type, size as drawn, content rules (wall colour, opaque fill, arenas),
// non-empty samples and MIDI pieces, font glyphs and heights.
TEST_P(BuiltObject, MatchesItsCatalogueEntry)
{
    const catalogue_entry &e = GetParam();
    EXPECT_EQ(joined(check_object(data[e.index], e)), "");
}

INSTANTIATE_TEST_SUITE_P(AllObjects, BuiltObject, ::testing::ValuesIn(asset_catalogue()),
                         [](const ::testing::TestParamInfo<catalogue_entry> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(BuiltDatafile, FontsFitTheScreensTexts)
{
    ASSERT_EQ(data[FONT_MENU].type, DAT_FONT);
    ASSERT_EQ(data[FONT_MESSAGE].type, DAT_FONT);
    FONT *menu = static_cast<FONT *>(data[FONT_MENU].dat);
    FONT *message = static_cast<FONT *>(data[FONT_MESSAGE].dat);
    EXPECT_EQ(joined(check_font_layout(menu, message)), "");
    EXPECT_LE(text_height(menu), FONT_MENU_MAX_HEIGHT);
    EXPECT_LE(text_height(message), FONT_MESSAGE_MAX_HEIGHT);
}

TEST_F(BuiltDatafile, TitlePictureFileCarriesTheGamePalette)
{
    PALETTE title_pal;
    BITMAP *title = load_pcx("tbild.pcx", title_pal);
    ASSERT_NE(title, nullptr) << "tbild.pcx not found beside veltrano.dat";
    EXPECT_EQ(title->w, 320);
    EXPECT_EQ(title->h, 200);
    EXPECT_EQ(joined(check_title_palette(title_pal, static_cast<RGB *>(data[PAL_GAME].dat))), "");
    destroy_bitmap(title);
}

// --- the checks themselves, on small hand-made objects ---

class Checks : public ::testing::Test {
protected:
    void SetUp() override { start_allegro(); }
    void TearDown() override
    {
        for (BITMAP *b : made) destroy_bitmap(b);
    }
    BITMAP *bitmap(int w, int h, int colour)
    {
        BITMAP *b = create_bitmap_ex(8, w, h);
        clear_to_color(b, colour);
        made.push_back(b);
        return b;
    }
    static DATAFILE object(BITMAP *b) { return DATAFILE{b, DAT_BITMAP, 0, nullptr}; }
    static const catalogue_entry &entry(int index) { return asset_catalogue()[index]; }
    // An open arena: black with a wall block in the middle.
    BITMAP *arena()
    {
        BITMAP *b = bitmap(320, 200, 0);
        rectfill(b, 140, 80, 179, 119, WALL_COLOUR);
        return b;
    }
    std::vector<BITMAP *> made;
};

TEST_F(Checks, BitmapSizeTypeAndEmptiness)
{
    struct { int index, w, h, colour; bool ok; } cases[] = {
        {SPR_SHIP1_IDLE_UP, 15, 15, 75, true},
        {SPR_SHIP1_IDLE_UP, 16, 15, 75, false},         // one column too wide
        {SPR_HEALTH_BAR, 49, 10, 100, false},           // the bar must be exactly 50 wide
        {BMP_MISSION_BACKGROUND, 320, 200, 42, false},  // the background is 400 rows
        {SPR_ENEMY_SEEKER, 15, 15, 0, false},           // nothing drawn
    };
    for (const auto &c : cases) {
        DATAFILE d = object(bitmap(c.w, c.h, c.colour));
        EXPECT_EQ(check_object(d, entry(c.index)).empty(), c.ok) << entry(c.index).name << " " << c.w << "x" << c.h;
    }
    SAMPLE *s = create_sample(8, 0, 11025, 100);
    DATAFILE as_sample{s, DAT_SAMPLE, 0, nullptr};
    EXPECT_FALSE(check_object(as_sample, entry(SPR_BOSS)).empty()) << "a sample where a bitmap belongs";
    EXPECT_TRUE(check_object(as_sample, entry(SND_HIT)).empty());
    destroy_sample(s);
}

TEST_F(Checks, WallColourAndHolesInDuelPieces)
{
    BITMAP *ship = bitmap(15, 15, 0);
    putpixel(ship, 7, 7, 75);
    DATAFILE ok = object(ship);
    EXPECT_TRUE(check_object(ok, entry(SPR_SHIP2_SHIELD_MOVE_DOWN)).empty());
    putpixel(ship, 8, 8, WALL_COLOUR);
    EXPECT_FALSE(check_object(ok, entry(SPR_SHIP2_SHIELD_MOVE_DOWN)).empty()) << "a ship in wall colour is solid";
    EXPECT_TRUE(check_object(ok, entry(SPR_ENEMY_SEEKER)).empty()) << "campaign sprites may use colour 7";

    BITMAP *bar = bitmap(16, 3, 110);
    DATAFILE bar_object = object(bar);
    EXPECT_TRUE(check_object(bar_object, entry(SPR_BAR_CHARGED)).empty());
    putpixel(bar, 15, 2, 0);
    EXPECT_FALSE(check_object(bar_object, entry(SPR_BAR_CHARGED)).empty()) << "an opaque bar with a hole";
}

TEST_F(Checks, ArenaLayouts)
{
    EXPECT_EQ(joined(check_arena(arena())), "");

    BITMAP *on_start = arena();
    putpixel(on_start, 297, 177, WALL_COLOUR);  // inside the second ship's start square
    EXPECT_FALSE(check_arena(on_start).empty());

    BITMAP *walled_in = arena();  // a closed box around an open room
    rect(walled_in, 60, 100, 120, 160, WALL_COLOUR);
    EXPECT_FALSE(check_arena(walled_in).empty());

    BITMAP *cut = arena();  // a wall across the whole screen, and wrapping closed too
    rectfill(cut, 0, 60, 319, 63, WALL_COLOUR);
    rectfill(cut, 0, 0, 319, 1, WALL_COLOUR);
    rectfill(cut, 0, 198, 319, 199, WALL_COLOUR);
    EXPECT_FALSE(check_arena(cut).empty());

    BITMAP *one_sided = arena();  // wall at the left edge but not at the right
    rectfill(one_sided, 0, 90, 7, 130, WALL_COLOUR);
    EXPECT_FALSE(check_arena(one_sided).empty());

    EXPECT_FALSE(check_arena(bitmap(320, 200, 0)).empty()) << "an arena without walls";
}

TEST_F(Checks, PaletteRules)
{
    const int classic[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    PALETTE good;
    for (int i = 0; i < 256; i++) {
        good[i].r = i < 16 ? classic[i][0] : 0;
        good[i].g = i < 16 ? classic[i][1] : 0;
        good[i].b = i < 16 ? classic[i][2] : 20;
    }
    // A ramp from a base colour in even steps; a looping one climbs and comes back.
    auto ramp = [&](int first, int last, bool loops, int r, int g, int b, int dr, int dg) {
        int n = last - first + 1;
        for (int i = 0; i < n; i++) {
            int step = loops ? std::min(i, n - i) : i;
            good[first + i].r = r + step * dr;
            good[first + i].g = g + step * dg;
            good[first + i].b = b;
        }
    };
    ramp(16, 25, false, 10, 10, 30, 5, 5);
    ramp(48, 58, true, 5, 20, 30, 6, 6);
    ramp(64, 72, true, 20, 0, 0, 8, 2);
    ramp(216, 223, true, 51, 31, 8, 3, 3);  // 219 is (60, 40, 8), a warm orange
    EXPECT_EQ(joined(check_palette(good)), "");

    struct { int index, r, g, b; const char *fault; } cases[] = {
        {0, 0, 0, 5, "entry 0 not black"},
        {14, 63, 63, 63, "yellow turned white"},
        {53, 63, 63, 63, "a jump inside a cycling ramp"},
        {219, 10, 10, 50, "\"Mittel\" in blue"},
    };
    for (const auto &c : cases) {
        PALETTE bad;
        for (int i = 0; i < 256; i++) bad[i] = good[i];
        bad[c.index].r = c.r, bad[c.index].g = c.g, bad[c.index].b = c.b;
        EXPECT_FALSE(check_palette(bad).empty()) << c.fault;
    }
}

}  // namespace
