// assetsheet: review pictures of a built veltrano.dat, in the game palette.
//
//   assetsheet contact <veltrano.dat> <out.bmp>
//       every bitmap at twice its size, labelled with its index and name, then
//       the two fonts, the palette, the mission background's seam and a few
//       screens put together as the game draws them
//   assetsheet readme <veltrano.dat> <title.bmp> <arena.bmp>
//       the title, and arena 1 with both ships at their start places, at 2x

#include "catalogue.h"
#include "shell/assets.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Two screens at twice their size fit side by side: the right one starts at x 658 and ends before
// 1298.
constexpr int SHEET_W = 1320;
constexpr int SHEET_BG = 8;     // dark grey: colour-0 pixels stand out as black
constexpr int LABEL = 15;

// The type of the object is not tested, so the index must be that of a bitmap. The bitmap still
// belongs to the datafile and must not be destroyed by the caller.
BITMAP *bitmap_at(DATAFILE *d, int i) { return static_cast<BITMAP *>(d[i].dat); }

void scaled(BITMAP *src, BITMAP *dst, int x, int y, int s)
{
    stretch_blit(src, dst, 0, 0, src->w, src->h, x, y, src->w * s, src->h * s);
}

// Screens put together the way the game draws them, to judge the pictures in
// their places: main menu, arena menu, a duel, a mission, the boss, credits.
void mock_screens(DATAFILE *d, BITMAP *sheet, int y)
{
    FONT *menu = static_cast<FONT *>(d[FONT_MENU].dat), *message = static_cast<FONT *>(d[FONT_MESSAGE].dat);
    auto spr = [&](int i) { return bitmap_at(d, i); };
    // Masked drawing skips colour 0, so the background shows through there; the opaque variant
    // below copies colour 0 as black and can be told to take just the top left part of a picture.
    auto masked = [&](BITMAP *dst, int i, int x, int y0) { masked_blit(spr(i), dst, 0, 0, x, y0, spr(i)->w, spr(i)->h); };
    auto opaque = [&](BITMAP *dst, int i, int x, int y0, int w, int h) { blit(spr(i), dst, 0, 0, x, y0, w, h); };
    BITMAP *screen_bmp = create_bitmap_ex(8, 320, 200);
    auto place = [&](int n) {
        // Screens go two to a row, 650 apart across and 410 down, which leaves gaps of 10. Screen
        // 3 lands at x 658, y + 410. The pixels are copied, so the one small bitmap can be reused
        // for the next screen.
        stretch_blit(screen_bmp, sheet, 0, 0, 320, 200, 8 + (n % 2) * 650, y + (n / 2) * 410, 640, 400);
    };

    clear_to_color(screen_bmp, 1);
    textout(screen_bmp, menu, "AUSWAHL", 110, 5, 4);
    textout(screen_bmp, menu, "Einzelspieler", 110, 50, 14);
    textout(screen_bmp, menu, "Mehrspieler", 110, 95, 7);
    textout(screen_bmp, menu, "Ende", 110, 140, 7);
    place(0);

    clear_to_color(screen_bmp, 1);
    textout(screen_bmp, menu, "LEVELS", 110, 5, 4);
    textout(screen_bmp, menu, "Level 1", 20, 50, 7);
    textout(screen_bmp, menu, "Level 2", 20, 100, 14);
    textout(screen_bmp, menu, "Level 3", 20, 150, 7);
    stretch_blit(spr(BMP_ARENA_2), screen_bmp, 0, 0, 320, 200, 150, 50, 160, 100);
    place(1);

    blit(spr(BMP_ARENA_2), screen_bmp, 0, 0, 0, 0, 320, 200);
    for (int p = 0; p < 2; p++) {
        int px = p ? 275 : 20, py = p ? 165 : 15;
        // rectfill includes both corners, so this clears 32x30 pixels, the size of the panels in
        // ARENA_KEEP_FREE.
        rectfill(screen_bmp, px, py, px + 31, py + 29, 0);
        opaque(screen_bmp, SPR_BAR_FIREPOWER, px, py, 5, 3);
        opaque(screen_bmp, SPR_BAR_HEALTH, px, py + 5, p ? 6 : 10, 3);
        opaque(screen_bmp, p ? SPR_BAR_CHARGING : SPR_BAR_CHARGED, px, py + 10, p ? 9 : 16, 3);
        opaque(screen_bmp, SPR_BAR_CHARGING, px, py + 15, p ? 12 : 4, 3);
    }
    masked(screen_bmp, SPR_SHIP1_SHIELD_MOVE_RIGHT, 60, 100);
    opaque(screen_bmp, SPR_PLAYER_SHOT, 100, 106, 3, 3);
    masked(screen_bmp, SPR_SHIP2_MOVE_LEFT, 236, 112);
    opaque(screen_bmp, SPR_LASER_HEAD_LEFT, 233, 117, 3, 5);
    // The beam picture is one column wide and is repeated from x 232 down to 151, directly left of
    // the laser head at 233 to 235, which itself touches the ship at 236.
    for (int x = 232; x > 150; x--) opaque(screen_bmp, SPR_LASER_BEAM_H, x, 117, 1, 5);
    opaque(screen_bmp, SPR_PLAYER2_SHOT, 200, 60, 3, 3);
    masked(screen_bmp, SPR_SHIP2_IDLE_DOWN, 185, 40);
    opaque(screen_bmp, SPR_EXPLOSION_3, 140, 150, 15, 15);
    opaque(screen_bmp, SPR_SHIP1_IDLE_UP, 120, 150, 15, 15);
    place(2);

    blit(spr(BMP_MISSION_BACKGROUND), screen_bmp, 0, 120, 0, 0, 320, 200);
    masked(screen_bmp, SPR_ENEMY_SEEKER, 60, 40);
    masked(screen_bmp, SPR_ENEMY_SWEEPER, 150, 70);
    masked(screen_bmp, SPR_ENEMY_SHOT, 157, 100);
    masked(screen_bmp, SPR_ENEMY_TRACKER, 250, 30);
    masked(screen_bmp, SPR_ENEMY_FALLER, 100, 110);
    opaque(screen_bmp, SPR_EXPLOSION_2, 210, 120, 15, 15);
    masked(screen_bmp, SPR_PLAYER_SHOT, 156, 150);
    masked(screen_bmp, SPR_SHIP1_MOVE_UP, 150, 180);
    // Takes the right 35 of the bar's 50 columns, from source column 15, and sets them flush with
    // the right screen edge at x 285 to 319.
    blit(spr(SPR_HEALTH_BAR), screen_bmp, 50 - 35, 0, 320 - 35, 0, 35, 10);
    textprintf(screen_bmp, font, 10, 10, 14, "%d", 12340);
    textout_centre(screen_bmp, font, "Mittel", 160, 10, 219);
    place(3);

    // A scroll position across the picture's end: rows 300 to 399 fill the upper half of the
    // screen and rows 0 to 99 follow below, so the seam lies at screen row 100.
    blit(spr(BMP_MISSION_BACKGROUND), screen_bmp, 0, 300, 0, 0, 320, 100);
    blit(spr(BMP_MISSION_BACKGROUND), screen_bmp, 0, 0, 0, 100, 320, 100);
    blit(spr(SPR_HEALTH_BAR), screen_bmp, 50 - 25, 0, 50 - 25, 0, 25, 10);
    masked(screen_bmp, SPR_BOSS, 100, 0);
    masked(screen_bmp, SPR_BOSS_BOMB, 110, 60);
    // x comes to 172 + 17 * i and y to 98, 94, 90, 94, 98, so the five shots form an arch with the
    // middle one highest.
    for (int i = 0; i < 5; i++) masked(screen_bmp, SPR_BOSS_SHOT, 200 + i * 14 - 28 + i * 3, 90 + std::abs(i - 2) * 4);
    opaque(screen_bmp, SPR_BOSS_BREAKUP_3, 220, 20, 29, 31);
    masked(screen_bmp, SPR_SHIP1_MOVE_UP, 120, 180);
    place(4);

    clear_to_color(screen_bmp, 0);
    textout_centre(screen_bmp, message, "Gratulation! Sie haben Veltrano ausgespielt!", 160, 20, 4);
    textout_centre(screen_bmp, message, "Programmierung", 160, 60, 14);
    textout_centre(screen_bmp, message, "Konrad Ebelhoff", 160, 80, 1);
    textout_centre(screen_bmp, message, "Ebelhoff Konrad", 160, 90, 1);
    textout_centre(screen_bmp, message, "Vielen Dank an die restlichen Mitwirkenden", 160, 130, 4);
    textout_centre(screen_bmp, message, "Uuuups! Wir haben den Endgegner vergessen!", 160, 160, 4);
    textout_centre(screen_bmp, menu, "Spiel wurde gespeichert", 160, 180, 1);
    place(5);
    destroy_bitmap(screen_bmp);
}

// Lays everything out from top to bottom with y as the running position, then saves the used part.
// Returns the result of save_bmp, which is not 0 on failure.
int contact(DATAFILE *d, const char *out)
{
    // The height is a fixed working size that is cropped to y at the end; whatever is added to the
    // sheet has to fit into it.
    BITMAP *sheet = create_bitmap_ex(8, SHEET_W, 5600);
    clear_to_color(sheet, SHEET_BG);
    // Text is drawn without a background box from here on; the mock screens rely on this where
    // they write over a picture.
    text_mode(-1);
    int x = 8, y = 8, row_h = 0;
    for (const catalogue_entry &e : asset_catalogue()) {
        if (e.kind != asset_kind::bitmap) continue;
        BITMAP *b = bitmap_at(d, e.index);
        char label[64];
        std::snprintf(label, sizeof label, "%d %s", e.index, e.name);
        // A cell is as wide as the doubled picture or its label, whichever is wider. Its height
        // adds 10 rows for the label and 2 for the frame, so a 15x15 sprite takes 42.
        int w = std::max(b->w * 2, text_length(font, label)), h = b->h * 2 + 12;
        // Starts a new row when the cell would cross the right margin at 1312. A 320 wide picture
        // moves x on by 652, so a second one ends at 1300 and still fits, while a third wraps.
        if (x + w > SHEET_W - 8) {
            x = 8;
            y += row_h + 10;
            row_h = 0;
        }
        textout(sheet, font, label, x, y, LABEL);
        // The frame runs one pixel outside the doubled picture, so it covers none of it and shows
        // where a picture with empty edges ends.
        rect(sheet, x - 1, y + 10 - 1, x + b->w * 2, y + 10 + b->h * 2, 0);
        scaled(b, sheet, x, y + 10, 2);
        x += w + 12;
        row_h = std::max(row_h, h);
    }
    // The loop leaves y at the top of the last row, so that row's height is still to be added.
    y += row_h + 20;

    // The fonts, as the game draws them.
    const char *samples[] = {"AUSWAHL  Einzelspieler  Mehrspieler  Ende  Staerke: 32",
                             "MULTIPLAY-WAFFEN KAUFEN  0123456789 !\"#$%&'()*+,-./:;<=>?@",
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ [\\]^_` abcdefghijklmnopqrstuvwxyz {|}~"};
    for (int f = 0; f < 2; f++) {
        FONT *fnt = static_cast<FONT *>(d[f == 0 ? FONT_MENU : FONT_MESSAGE].dat);
        textout(sheet, font, f == 0 ? "86 FONT_MENU (2x)" : "87 FONT_MESSAGE (2x)", 8, y, LABEL);
        y += 12;
        for (const char *s : samples) {
            // textout cannot enlarge, so the line is drawn at normal size on a bitmap of its own
            // and then stretched. Its 640 columns become 1280 on the sheet.
            BITMAP *line = create_bitmap_ex(8, 640, text_height(fnt));
            clear_to_color(line, 1);
            textout(line, fnt, s, 2, 0, f == 0 ? 14 : 15);
            scaled(line, sheet, 8, y, 2);
            destroy_bitmap(line);
            y += text_height(fnt) * 2 + 4;
        }
        // One long sentence in the message font, centred on a line as wide as the game's screen,
        // to show how much room is left at the sides.
        if (f == 1) {
            BITMAP *line = create_bitmap_ex(8, 320, text_height(fnt));
            clear_to_color(line, 0);
            textout_centre(line, fnt, "Im Multiplay-Modus ist jetzt die Waffe 'Schild' verfuegbar!", 160, 0, 4);
            scaled(line, sheet, 8, y, 2);
            destroy_bitmap(line);
            y += text_height(fnt) * 2 + 4;
        }
        y += 8;
    }

    // The palette, 16 entries a row; and the background's seam: its last 60
    // rows followed by its first 60, as the scrolling joins them.
    textout(sheet, font, "51 PAL_GAME", 8, y, LABEL);
    textout(sheet, font, "81 seam: rows 340-399 then 0-59 (2x)", 420, y, LABEL);
    y += 12;
    // Squares of 20 pixels at a pitch of 22. Entry 219 stands in column 11, row 13, as 219 is 13 *
    // 16 + 11.
    for (int i = 0; i < 256; i++)
        rectfill(sheet, 8 + (i % 16) * 22, y + (i / 16) * 22, 8 + (i % 16) * 22 + 19, y + (i / 16) * 22 + 19, i);
    BITMAP *bg = bitmap_at(d, BMP_MISSION_BACKGROUND);
    stretch_blit(bg, sheet, 0, 340, 320, 60, 420, y, 640, 120);
    stretch_blit(bg, sheet, 0, 0, 320, 60, 420, y + 120, 640, 120);
    // Steps past the palette grid, which at 352 rows is taller than the 240 rows of the seam
    // beside it.
    y += 16 * 22 + 8;

    textout(sheet, font, "Screens as the game puts the pictures together (2x)", 8, y, LABEL);
    y += 12;
    mock_screens(d, sheet, y);
    // Three rows of screens at the pitch that place() uses; a seventh screen would need a fourth
    // row here.
    y += 3 * 410;

    // The sub-bitmap shares the sheet's pixels instead of copying them, so it has to be destroyed
    // before the sheet.
    BITMAP *cut = create_sub_bitmap(sheet, 0, 0, SHEET_W, y);
    int rc = save_bmp(out, cut, static_cast<RGB *>(d[PAL_GAME].dat));
    destroy_bitmap(cut);
    destroy_bitmap(sheet);
    return rc;
}

int readme(DATAFILE *d, const char *title_out, const char *arena_out)
{
    RGB *pal = static_cast<RGB *>(d[PAL_GAME].dat);
    BITMAP *big = create_bitmap_ex(8, 640, 400);
    scaled(bitmap_at(d, BMP_TITLE), big, 0, 0, 2);
    int rc = save_bmp(title_out, big, pal);

    BITMAP *arena = create_bitmap_ex(8, 320, 200);
    blit(bitmap_at(d, BMP_ARENA_1), arena, 0, 0, 0, 0, 320, 200);
    // Status panels as a fight with the "Normal" statistics starts them.
    for (int p = 0; p < 2; p++) {
        int px = p ? 275 : 20, py = p ? 165 : 15;
        rectfill(arena, px, py, px + 31, py + 29, 0);
        // The bars are cut to length, not scaled: 10 / 2 shows 5 columns of the firepower bar, and
        // 50 / 5 below shows 10 of the health bar.
        blit(bitmap_at(d, SPR_BAR_FIREPOWER), arena, 0, 0, px, py, 10 / 2, 3);
        blit(bitmap_at(d, SPR_BAR_HEALTH), arena, 0, 0, px, py + 5, 50 / 5, 3);
    }
    // Drawn after the panels, because both start places lie inside them: the first ship at 20,20
    // stands in the panel that covers 20 to 51 by 15 to 44, and would be wiped out by its
    // rectfill.
    masked_blit(bitmap_at(d, SPR_SHIP1_IDLE_UP), arena, 0, 0, 20, 20, 15, 15);
    masked_blit(bitmap_at(d, SPR_SHIP2_IDLE_UP), arena, 0, 0, 290, 170, 15, 15);
    // The title is already saved, and the arena at twice its size covers all 640x400 pixels, so
    // nothing of the title remains.
    scaled(arena, big, 0, 0, 2);
    // Collects both results, so a failure with the title is still reported when the arena was
    // written.
    rc |= save_bmp(arena_out, big, pal);
    destroy_bitmap(arena);
    destroy_bitmap(big);
    return rc;
}

}  // namespace

int main(int argc, char **argv)
{
    bool is_contact = argc == 4 && !std::strcmp(argv[1], "contact");
    bool is_readme = argc == 5 && !std::strcmp(argv[1], "readme");
    if (!is_contact && !is_readme) {
        std::fprintf(stderr, "usage: %s contact <veltrano.dat> <out.bmp>\n"
                             "       %s readme <veltrano.dat> <title.bmp> <arena.bmp>\n", argv[0], argv[0]);
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(8);
    DATAFILE *d = load_datafile(argv[2]);
    if (!d) {
        std::fprintf(stderr, "assetsheet: cannot load %s\n", argv[2]);
        return 1;
    }
    int rc = is_contact ? contact(d, argv[3]) : readme(d, argv[3], argv[4]);
    unload_datafile(d);
    // Any failure to save becomes status 1, which keeps 2 for wrong usage.
    return rc ? 1 : 0;
}
