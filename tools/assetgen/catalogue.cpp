/*
 * Lists the objects the game needs in its datafile, with index, kind, size and drawing role, and
 * checks loaded data against that list. check_datafile compares the object count, then hands the
 * listed objects to check_object, which branches by kind into the bitmap, arena and palette
 * checks. The text layout is measured only when all of that found nothing, because it needs both
 * fonts. The checks return messages, and an empty list means no problem. The title picture's
 * palette is not in the datafile and is compared through a separate call.
 */
#include "catalogue.h"

#include "shell/assets.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using K = asset_kind;
using R = bitmap_role;

// #n turns the constant's own name into the entry's text, so messages and file names follow the
// constant when it is renamed.
#define E_BMP(n, w, h, role) {n, #n, K::bitmap, w, h, role}
#define E_SMP(n) {n, #n, K::sample, 0, 0, R::none}
#define E_MID(n) {n, #n, K::midi, 0, 0, R::none}
#define E_SHIP(n) E_BMP(n, 15, 15, R::duel_masked)

// The number of rows is also the exact object count that check_datafile demands, and it uses each
// row's index to reach into the datafile. Indices therefore have to stay below the number of rows,
// and a new object needs both a constant and a row.
const std::vector<catalogue_entry> TABLE = {
    E_MID(MUS_CREDITS),
    E_SMP(SND_GAME_LOOP),
    E_SHIP(SPR_SHIP1_MOVE_LEFT), E_SHIP(SPR_SHIP1_MOVE_RIGHT),
    E_SHIP(SPR_SHIP1_MOVE_DOWN), E_SHIP(SPR_SHIP1_MOVE_UP),
    E_SHIP(SPR_SHIP1_IDLE_LEFT), E_SHIP(SPR_SHIP1_IDLE_RIGHT),
    E_SHIP(SPR_SHIP1_IDLE_DOWN), E_SHIP(SPR_SHIP1_IDLE_UP),
    E_BMP(BMP_DUEL_WINNER_1, 320, 200, R::opaque),
    E_BMP(SPR_WIN_TOKEN_1, 60, 60, R::opaque),
    E_SMP(SND_EXPLOSION),
    E_BMP(SPR_EXPLOSION_1, 15, 15, R::explosion),
    E_BMP(SPR_EXPLOSION_2, 15, 15, R::explosion),
    E_BMP(SPR_EXPLOSION_3, 15, 15, R::explosion),
    E_BMP(SPR_EXPLOSION_4, 15, 15, R::explosion),
    E_BMP(SPR_EXPLOSION_5, 15, 15, R::explosion),
    E_BMP(SPR_EXPLOSION_6, 15, 15, R::explosion),
    E_SMP(SND_SLOT_DELETE),
    E_BMP(SPR_BOSS, 29, 31, R::masked),
    E_BMP(SPR_BOSS_BOMB, 10, 10, R::masked),
    E_BMP(SPR_BOSS_SHOT, 5, 5, R::masked),
    E_BMP(SPR_BOSS_BREAKUP_1, 29, 31, R::opaque),
    E_BMP(SPR_BOSS_BREAKUP_2, 29, 31, R::opaque),
    E_BMP(SPR_BOSS_BREAKUP_3, 29, 31, R::opaque),
    E_BMP(SPR_BOSS_BREAKUP_4, 29, 31, R::opaque),
    E_BMP(SPR_BOSS_BREAKUP_5, 29, 31, R::opaque),
    E_BMP(SPR_BOSS_WRECK, 29, 31, R::opaque),
    E_MID(MUS_JINGLE),
    E_BMP(SPR_HEALTH_BAR, 50, 10, R::opaque),
    E_BMP(SPR_ENEMY_SEEKER, 15, 15, R::masked),
    E_BMP(SPR_ENEMY_SWEEPER, 15, 15, R::masked),
    E_BMP(SPR_ENEMY_TRACKER, 15, 15, R::masked),
    E_BMP(SPR_ENEMY_FALLER, 15, 15, R::masked),
    E_BMP(SPR_ENEMY_SHOT, 3, 3, R::masked),
    E_SMP(SND_HIT),
    E_BMP(SPR_LASER_HEAD_LEFT, 3, 5, R::duel_opaque),
    E_BMP(SPR_LASER_HEAD_UP, 5, 3, R::duel_opaque),
    E_BMP(SPR_LASER_HEAD_RIGHT, 3, 5, R::duel_opaque),
    E_BMP(SPR_LASER_HEAD_DOWN, 5, 3, R::duel_opaque),
    E_BMP(SPR_LASER_BEAM_H, 1, 5, R::duel_opaque),
    E_BMP(SPR_LASER_BEAM_V, 5, 1, R::duel_opaque),
    E_SMP(SND_LASER),
    E_MID(MUS_MISSION),
    // The panel is 32 wide: a bar exactly that wide can never spill out of it.
    E_BMP(SPR_BAR_FIREPOWER, 32, 3, R::duel_opaque),
    E_BMP(SPR_BAR_HEALTH, 32, 3, R::duel_opaque),
    E_MID(MUS_MENU),
    E_BMP(SPR_BAR_CHARGING, 16, 3, R::duel_opaque),
    E_BMP(SPR_BAR_CHARGED, 16, 3, R::duel_opaque),
    E_MID(MUS_DUEL),
    {PAL_GAME, "PAL_GAME", K::palette, 0, 0, R::none},
    E_BMP(BMP_DUEL_WINNER_2, 320, 200, R::opaque),
    E_BMP(SPR_WIN_TOKEN_2, 60, 60, R::opaque),
    E_SHIP(SPR_SHIP2_MOVE_LEFT), E_SHIP(SPR_SHIP2_MOVE_RIGHT),
    E_SHIP(SPR_SHIP2_MOVE_DOWN), E_SHIP(SPR_SHIP2_MOVE_UP),
    E_SHIP(SPR_SHIP2_IDLE_LEFT), E_SHIP(SPR_SHIP2_IDLE_RIGHT),
    E_SHIP(SPR_SHIP2_IDLE_DOWN), E_SHIP(SPR_SHIP2_IDLE_UP),
    E_SHIP(SPR_SHIP1_SHIELD_MOVE_LEFT), E_SHIP(SPR_SHIP1_SHIELD_MOVE_RIGHT),
    E_SHIP(SPR_SHIP1_SHIELD_MOVE_DOWN), E_SHIP(SPR_SHIP1_SHIELD_MOVE_UP),
    E_SHIP(SPR_SHIP1_SHIELD_IDLE_LEFT), E_SHIP(SPR_SHIP1_SHIELD_IDLE_RIGHT),
    E_SHIP(SPR_SHIP1_SHIELD_IDLE_DOWN), E_SHIP(SPR_SHIP1_SHIELD_IDLE_UP),
    E_BMP(SPR_PLAYER_SHOT, 3, 3, R::duel_masked),
    E_BMP(SPR_PLAYER2_SHOT, 3, 3, R::duel_masked),
    E_SMP(SND_SHOT),
    E_SHIP(SPR_SHIP2_SHIELD_MOVE_LEFT), E_SHIP(SPR_SHIP2_SHIELD_MOVE_RIGHT),
    E_SHIP(SPR_SHIP2_SHIELD_MOVE_DOWN), E_SHIP(SPR_SHIP2_SHIELD_MOVE_UP),
    E_SHIP(SPR_SHIP2_SHIELD_IDLE_LEFT), E_SHIP(SPR_SHIP2_SHIELD_IDLE_RIGHT),
    E_SHIP(SPR_SHIP2_SHIELD_IDLE_DOWN), E_SHIP(SPR_SHIP2_SHIELD_IDLE_UP),
    E_BMP(BMP_MISSION_BACKGROUND, 320, 400, R::opaque),
    E_BMP(BMP_TITLE, 320, 200, R::opaque),
    E_BMP(BMP_ARENA_1, 320, 200, R::arena),
    E_BMP(BMP_ARENA_2, 320, 200, R::arena),
    E_BMP(BMP_ARENA_3, 320, 200, R::arena),
    {FONT_MENU, "FONT_MENU", K::font, 0, 0, R::none},
    {FONT_MESSAGE, "FONT_MESSAGE", K::font, 0, 0, R::none},
};

#undef E_BMP
#undef E_SMP
#undef E_MID
#undef E_SHIP

// The attribute lets the compiler compare the arguments with the format string, as it does for
// printf.
std::string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 511 characters and still end in a zero byte.
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// Translates the catalogue's kind into Allegro's object type. The 0 at the end is for a value
// outside the enum and equals none of these types.
int dat_type_of(asset_kind kind)
{
    switch (kind) {
    case K::bitmap: return DAT_BITMAP;
    case K::sample: return DAT_SAMPLE;
    case K::midi: return DAT_MIDI;
    case K::font: return DAT_FONT;
    case K::palette: return DAT_PALETTE;
    }
    return 0;
}

// Stops at the first match: the answer is whether the colour occurs, not how often.
bool counts_pixel(BITMAP *bmp, int colour)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (getpixel(bmp, x, y) == colour) return true;
    return false;
}

// Colour 0 is the transparent index of 8-bit bitmaps, so a picture made of nothing else would be
// invisible when drawn masked.
bool has_ink(BITMAP *bmp)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (getpixel(bmp, x, y) != 0) return true;
    return false;
}

// Tests depth and size first, then what the role demands. Masked and opaque pictures outside the
// duel just have to contain something.
std::vector<std::string> check_bitmap(BITMAP *bmp, const catalogue_entry &e)
{
    std::vector<std::string> out;
    if (bitmap_color_depth(bmp) != 8)
        out.push_back(fmt("%s: %d bits per pixel, the game draws 8", e.name, bitmap_color_depth(bmp)));
    if (bmp->w != e.w || bmp->h != e.h)
        out.push_back(fmt("%s: %dx%d, the game needs %dx%d", e.name, bmp->w, bmp->h, e.w, e.h));
    // The tests below compare palette indices, and check_arena works with coordinates for a
    // 320x200 picture, so they make sense only once depth and size are right.
    if (!out.empty()) return out;
    if (!has_ink(bmp)) out.push_back(fmt("%s: the picture is empty (all colour 0)", e.name));
    switch (e.role) {
    case R::duel_masked:
    case R::explosion:
        if (counts_pixel(bmp, WALL_COLOUR))
            out.push_back(fmt("%s: uses colour %d, which the duel takes for a wall", e.name, WALL_COLOUR));
        break;
    case R::duel_opaque:
        if (counts_pixel(bmp, WALL_COLOUR))
            out.push_back(fmt("%s: uses colour %d, which the duel takes for a wall", e.name, WALL_COLOUR));
        // An opaque blit copies colour 0 like any other, so a hole would show as a black spot
        // instead of the background.
        if (counts_pixel(bmp, 0))
            out.push_back(fmt("%s: has colour-0 holes, but it is drawn opaque and must fill its rectangle", e.name));
        break;
    case R::arena:
        for (const std::string &p : check_arena(bmp)) out.push_back(std::string(e.name) + ": " + p);
        break;
    default:
        break;
    }
    return out;
}

// A font may consist of several separate character ranges; both ends of a range belong to it.
bool font_has_char(FONT *f, int c)
{
    for (int r = 0; r < get_font_ranges(f); r++)
        if (c >= get_font_range_begin(f, r) && c <= get_font_range_end(f, r)) return true;
    return false;
}

// Classic 16-colour text-mode palette, components 0..63.
const int CLASSIC[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
// Applies to each component by itself: for entry 4 (42,0,0), red may lie from 30 to 54, and green
// and blue from 0 to 12.
constexpr int CLASSIC_TOLERANCE = 12;

// Both ends are part of the ramp. wraps means that the last colour is followed by the first, so
// that step has to be smooth as well.
struct ramp { int first, last; bool wraps; };
// Source ranges of the campaign's palette cycling. The first is run back and
// forth, the others are stepped through and start over.
const ramp CYCLE_RAMPS[] = {{16, 25, false}, {48, 58, true}, {64, 72, true}, {216, 223, true}};
constexpr int RAMP_MAX_STEP = 16;  // largest change of one component between neighbours
constexpr int RAMP_MIN_SPAN = 12;  // the ramp must visibly change

// A plain sum from 0 to 189, in which RAMP_MIN_SPAN is measured; RAMP_MAX_STEP applies to a single
// component.
int brightness(const RGB &c) { return c.r + c.g + c.b; }

// A text is measured in the font that draws it. limit is compared with the last column the text
// covers, not with the one after it.
struct text_rule {
    bool menu_font;
    const char *text;
    int x;       // left edge, or -1 for text centred on x 160
    int limit;   // the text must end at or before this x
};

// Texts the screens draw, and where they must end to stay clear of what
// stands to their right or of the screen edge.
const text_rule TEXT_RULES[] = {
    {true, "Staerke:", 110, 179},
    {true, "Verteidigung", 110, 239},
    {true, "Schusskraft", 110, 239},
    {true, "Einzelspieler", 110, 320},
    {true, "Level 1", 20, 149},
    {true, "MULTIPLAY-WAFFEN KAUFEN", -1, 320},
    {true, "MISSION ERFOLGREICH", -1, 320},
    {true, "Spiel wurde gespeichert", -1, 320},
    {false, "Im Multiplay-Modus ist jetzt die Waffe 'Schild' verfuegbar!", -1, 320},
    {false, "Gratulation! Sie haben Veltrano ausgespielt!", -1, 320},
    {false, "Vielen Dank an die restlichen Mitwirkenden", -1, 320},
    {false, "Uuuups! Wir haben den Endgegner vergessen!", -1, 320},
};

}  // namespace

// check_arena names these areas by position, so its keep_names must stay in the same order. Both
// start places lie inside the panel of the same player, so a wall at a start place is reported
// twice.
const area ARENA_KEEP_FREE[4] = {
    {20, 20, 15, 15},    // first ship's start place
    {290, 170, 15, 15},  // second ship's start place
    {20, 15, 32, 30},    // first player's status panel
    {275, 165, 32, 30},  // second player's status panel
};

// The table is built during program start, so initialisers of globals in other source files must
// not rely on it.
const std::vector<catalogue_entry> &asset_catalogue() { return TABLE; }

std::string asset_file_name(const catalogue_entry &e)
{
    std::string file;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
    // first. SPR_BOSS becomes spr_boss.pcx and SND_HIT becomes snd_hit.wav; fonts and the palette
    // get .pcx too.
    for (const char *c = e.name; *c; c++) file += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    switch (e.kind) {
    case K::sample: return file + ".wav";
    case K::midi: return file + ".mid";
    default: return file + ".pcx";
    }
}

const char *dat_type_name(asset_kind kind)
{
    switch (kind) {
    case K::bitmap: return "BMP";
    case K::sample: return "SAMP";
    case K::midi: return "MIDI";
    case K::font: return "FONT";
    case K::palette: return "PAL";
    }
    return "?";
}

std::vector<std::string> check_object(const DATAFILE &object, const catalogue_entry &e)
{
    std::vector<std::string> out;
    // Has to come first: the casts below trust the type, and they read through the pointer.
    if (object.type != dat_type_of(e.kind) || !object.dat) {
        out.push_back(fmt("%s (object %d): not a %s object", e.name, e.index, dat_type_name(e.kind)));
        return out;
    }
    switch (e.kind) {
    case K::bitmap:
        return check_bitmap(static_cast<BITMAP *>(object.dat), e);
    case K::sample: {
        auto *s = static_cast<SAMPLE *>(object.dat);
        if (s->len == 0 || !s->data) out.push_back(fmt("%s: the sample is empty", e.name));
        if (s->freq < 8000) out.push_back(fmt("%s: sample rate %d is too low", e.name, s->freq));
        break;
    }
    case K::midi: {
        auto *m = static_cast<MIDI *>(object.dat);
        long bytes = 0;
        // Unused tracks have no data, so the lengths of the used ones are added up, and a piece
        // with no bytes at all is refused.
        for (int t = 0; t < MIDI_TRACKS; t++)
            if (m->track[t].data) bytes += m->track[t].len;
        if (bytes == 0) out.push_back(fmt("%s: the MIDI piece has no events", e.name));
        break;
    }
    case K::font: {
        auto *f = static_cast<FONT *>(object.dat);
        // Covers printable ASCII from the space to the tilde. The break leaves just this loop, so
        // one missing glyph is named and the height is still tested.
        for (int c = 32; c <= 126; c++)
            if (!font_has_char(f, c)) {
                out.push_back(fmt("%s: has no glyph for '%c'", e.name, c));
                break;
            }
        int h = text_height(f);
        int max = e.index == FONT_MENU ? FONT_MENU_MAX_HEIGHT : FONT_MESSAGE_MAX_HEIGHT;
        if (h < 6 || h > max) out.push_back(fmt("%s: %d rows high, must be 6 to %d", e.name, h, max));
        break;
    }
    case K::palette:
        return check_palette(static_cast<const RGB *>(object.dat));
    }
    return out;
}

std::vector<std::string> check_palette(const RGB *pal)
{
    std::vector<std::string> out;
    // Stricter than the comparison below, which would let entry 0 be as bright as (12,12,12).
    if (pal[0].r || pal[0].g || pal[0].b) out.push_back("palette: entry 0 is not black");
    for (int i = 0; i < 16; i++) {
        if (std::abs(pal[i].r - CLASSIC[i][0]) > CLASSIC_TOLERANCE ||
            std::abs(pal[i].g - CLASSIC[i][1]) > CLASSIC_TOLERANCE ||
            std::abs(pal[i].b - CLASSIC[i][2]) > CLASSIC_TOLERANCE)
            out.push_back(fmt("palette: entry %d (%d,%d,%d) is too far from the text-mode colour (%d,%d,%d)", i,
                              pal[i].r, pal[i].g, pal[i].b, CLASSIC[i][0], CLASSIC[i][1], CLASSIC[i][2]));
    }
    // This entry lies inside the cycling ramp 216-223, so it has to satisfy the ramp's step limit
    // as well as this range.
    const RGB &mittel = pal[219];
    if (!(mittel.r >= 50 && mittel.g >= 20 && mittel.g <= 48 && mittel.b <= 20))
        out.push_back(fmt("palette: entry 219 (%d,%d,%d) is not a warm orange", mittel.r, mittel.g, mittel.b));
    for (const ramp &r : CYCLE_RAMPS) {
        // Start values outside the possible sums of 0 to 189, so the first colour replaces both.
        int lo = 1000, hi = -1;
        for (int i = r.first; i <= r.last; i++) {
            lo = std::min(lo, brightness(pal[i]));
            hi = std::max(hi, brightness(pal[i]));
            // In a wrapping ramp the last entry is compared with the first, 58 with 48 for
            // example. The ramp 16-25 runs back over the same steps, so its last entry has no
            // further neighbour and gets -1.
            int next = i < r.last ? i + 1 : (r.wraps ? r.first : -1);
            if (next < 0) continue;
            const RGB &a = pal[i], &b = pal[next];
            // The largest change of any one component counts: from (10,20,30) to (14,40,30) the
            // step is 20, which is over the limit of 16.
            int step = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (step > RAMP_MAX_STEP)
                out.push_back(fmt("palette: cycling ramp %d-%d jumps by %d between %d and %d", r.first, r.last,
                                  step, i, next));
        }
        if (hi - lo < RAMP_MIN_SPAN)
            out.push_back(fmt("palette: cycling ramp %d-%d is too flat to show", r.first, r.last));
    }
    return out;
}

// Measures the texts with the real fonts. Both pointers must be valid fonts, which check_datafile
// ensures by calling this after the object checks have found nothing.
std::vector<std::string> check_font_layout(FONT *menu, FONT *message)
{
    std::vector<std::string> out;
    for (const text_rule &t : TEXT_RULES) {
        FONT *f = t.menu_font ? menu : message;
        int w = text_length(f, t.text);
        // A centred text 301 wide starts at 160 - 150 = 10 and covers columns 10 to 310. Only
        // centred texts can get a negative left edge, as the other rules start at 20 or 110.
        int left = t.x >= 0 ? t.x : 160 - w / 2;
        int right = left + w - 1;
        if (left < 0 || right > t.limit)
            out.push_back(fmt("%s: \"%s\" spans x %d..%d, must stay within 0..%d",
                              t.menu_font ? "FONT_MENU" : "FONT_MESSAGE", t.text, left, right, t.limit));
    }
    return out;
}

// Four tests on the wall pixels: the reserved areas are free, opposite edges match, the second
// start can be reached from the first, and no open place is cut off. The bitmap must be 8 bits
// deep and 320x200, as the coordinates below are fixed.
std::vector<std::string> check_arena(BITMAP *arena)
{
    std::vector<std::string> out;
    const int W = arena->w, H = arena->h;
    // wall[y][x] prefix sums, so that a box test costs four look-ups
    std::vector<int> sum((W + 1) * (H + 1), 0);
    // Entry (x, y) holds the number of walls left of x and above y. The extra row and column stay
    // 0, so the sums need no special case at the picture's edge.
    auto at = [&](int x, int y) -> int & { return sum[y * (W + 1) + x]; };
    int walls = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int wall = getpixel(arena, x, y) == WALL_COLOUR;
            walls += wall;
            // The sums above and to the left both contain the part diagonally before this pixel,
            // so it is taken off once.
            at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + wall;
        }
    auto walls_in = [&](int x, int y, int w, int h) {
        // The box is cut to the picture, so whatever sticks out counts as free: a 16 wide box at x
        // -5 looks at columns 0 to 10.
        int x0 = std::max(0, x), y0 = std::max(0, y);
        int x1 = std::min(W, x + w), y1 = std::min(H, y + h);
        if (x0 >= x1 || y0 >= y1) return 0;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    };
    if (walls == 0) out.push_back("has no wall pixels");
    const char *keep_names[4] = {"first ship's start", "second ship's start", "first status panel",
                                 "second status panel"};
    for (int i = 0; i < 4; i++) {
        const area &r = ARENA_KEEP_FREE[i];
        if (walls_in(r.x, r.y, r.w, r.h))
            out.push_back(fmt("wall inside the %s (%d,%d %dx%d)", keep_names[i], r.x, r.y, r.w, r.h));
    }
    // A ship leaving at one edge comes back at the other: walls must meet the
    // same walls there, or a ship could wrap into a wall.
    for (int y = 0; y < H; y++)
        if ((getpixel(arena, 0, y) == WALL_COLOUR) != (getpixel(arena, W - 1, y) == WALL_COLOUR)) {
            out.push_back(fmt("row %d: wall on one side edge only, a ship would wrap into it", y));
            // One report is enough, since a badly drawn edge would otherwise fill the list with a
            // message per row.
            break;
        }
    for (int x = 0; x < W; x++)
        if ((getpixel(arena, x, 0) == WALL_COLOUR) != (getpixel(arena, x, H - 1) == WALL_COLOUR)) {
            out.push_back(fmt("column %d: wall on one of top and bottom edge only, a ship would wrap into it", x));
            break;
        }
    // Ship places: x -5..315, y -5..195; a ship needs its 15x15 square plus the
    // row and column it tests ahead of it, so 16x16 free.
    const int X0 = -5, X1 = 315, Y0 = -5, Y1 = 195, S = 16;
    // Both ends count, which gives 321 by 201 places.
    const int NX = X1 - X0 + 1, NY = Y1 - Y0 + 1;
    std::vector<char> state(NX * NY, 0);  // 0 blocked, 1 free, 2 reached
    for (int y = Y0; y <= Y1; y++)
        for (int x = X0; x <= X1; x++)
            state[(y - Y0) * NX + (x - X0)] = walls_in(x, y, S, S) == 0 ? 1 : 0;
    std::vector<int> todo;
    // Steps one place past an end come back at the other, -6 becoming 315. A place is marked as it
    // is queued, so it enters the list at most once and the fill below comes to an end.
    auto reach = [&](int x, int y) {
        if (x < X0) x = X1;
        if (x > X1) x = X0;
        if (y < Y0) y = Y1;
        if (y > Y1) y = Y0;
        char &s = state[(y - Y0) * NX + (x - X0)];
        if (s == 1) {
            s = 2;
            todo.push_back((y - Y0) * NX + (x - X0));
        }
    };
    // Starts at the first ship's place. If that is blocked, nothing is reached, and both messages
    // below can follow.
    reach(20, 20);
    while (!todo.empty()) {
        int p = todo.back();
        todo.pop_back();
        // Undoes the packing into one number: (20,20) is stored as 25 * 321 + 25 = 8050, and
        // remainder and quotient by 321 give 25 and 25 again, less the offset of 5.
        int x = p % NX + X0, y = p / NX + Y0;
        reach(x - 1, y);
        reach(x + 1, y);
        reach(x, y - 1);
        reach(x, y + 1);
    }
    if (state[(170 - Y0) * NX + (290 - X0)] != 2)
        out.push_back("the second ship's start cannot be reached from the first ship's");
    int cut_off = 0, cx = 0, cy = 0;
    for (int i = 0; i < NX * NY; i++)
        if (state[i] == 1) {
            // Places still at 1 are open but were not reached. The position is kept for the first
            // one, in row order, so that the message can point to it.
            if (!cut_off++) cx = i % NX + X0, cy = i / NX + Y0;
        }
    if (cut_off)
        out.push_back(fmt("%d ship places (first at %d,%d) are open but cannot be reached", cut_off, cx, cy));
    return out;
}

// Both palettes must have PAL_SIZE entries. The components are compared one by one, as Allegro's
// RGB also has a filler byte that means nothing, and the first difference ends the search.
std::vector<std::string> check_title_palette(const RGB *title_pal, const RGB *game_pal)
{
    std::vector<std::string> out;
    for (int i = 0; i < PAL_SIZE; i++)
        if (title_pal[i].r != game_pal[i].r || title_pal[i].g != game_pal[i].g ||
            title_pal[i].b != game_pal[i].b) {
            out.push_back(fmt("tbild.pcx: palette entry %d differs from PAL_GAME", i));
            break;
        }
    return out;
}

std::vector<std::string> check_datafile(const DATAFILE *data)
{
    std::vector<std::string> out;
    const auto &table = asset_catalogue();
    int count = datafile_count(data);
    if (count != static_cast<int>(table.size())) {
        out.push_back(fmt("the datafile holds %d objects, the game needs exactly %d", count,
                          static_cast<int>(table.size())));
        // With too few objects, the loop below would read past the end of the datafile. Too many
        // are reported, and the listed ones are still checked.
        if (count < static_cast<int>(table.size())) return out;
    }
    for (const catalogue_entry &e : table)
        for (const std::string &p : check_object(data[e.index], e)) out.push_back(p);
    // Any earlier problem skips the layout test, because the casts need both fonts to be present
    // and of the right type.
    if (out.empty())
        for (const std::string &p :
             check_font_layout(static_cast<FONT *>(data[FONT_MENU].dat), static_cast<FONT *>(data[FONT_MESSAGE].dat)))
            out.push_back(p);
    return out;
}

// Relies on the DAT_END entry that closes an Allegro datafile; that entry is not counted.
int datafile_count(const DATAFILE *data)
{
    int count = 0;
    while (data[count].type != DAT_END) count++;
    return count;
}
