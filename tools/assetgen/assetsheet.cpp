// assetsheet: review pictures of a built veltrano.dat, in the game palette.
//
//   assetsheet contact <veltrano.dat> <out.bmp>
//       every bitmap at twice its size, labelled with its index and name, then
//       the two fonts, the palette and the mission background's seam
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

constexpr int SHEET_W = 1320;
constexpr int SHEET_BG = 8;     // dark grey: colour-0 pixels stand out as black
constexpr int LABEL = 15;

BITMAP *bitmap_at(DATAFILE *d, int i) { return static_cast<BITMAP *>(d[i].dat); }

void scaled(BITMAP *src, BITMAP *dst, int x, int y, int s)
{
    stretch_blit(src, dst, 0, 0, src->w, src->h, x, y, src->w * s, src->h * s);
}

int contact(DATAFILE *d, const char *out)
{
    BITMAP *sheet = create_bitmap_ex(8, SHEET_W, 4200);
    clear_to_color(sheet, SHEET_BG);
    text_mode(-1);
    int x = 8, y = 8, row_h = 0;
    for (const catalogue_entry &e : asset_catalogue()) {
        if (e.kind != asset_kind::bitmap) continue;
        BITMAP *b = bitmap_at(d, e.index);
        char label[64];
        std::snprintf(label, sizeof label, "%d %s", e.index, e.name);
        int w = std::max(b->w * 2, text_length(font, label)), h = b->h * 2 + 12;
        if (x + w > SHEET_W - 8) {
            x = 8;
            y += row_h + 10;
            row_h = 0;
        }
        textout(sheet, font, label, x, y, LABEL);
        rect(sheet, x - 1, y + 10 - 1, x + b->w * 2, y + 10 + b->h * 2, 0);
        scaled(b, sheet, x, y + 10, 2);
        x += w + 12;
        row_h = std::max(row_h, h);
    }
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
            BITMAP *line = create_bitmap_ex(8, 640, text_height(fnt));
            clear_to_color(line, 1);
            textout(line, fnt, s, 2, 0, f == 0 ? 14 : 15);
            scaled(line, sheet, 8, y, 2);
            destroy_bitmap(line);
            y += text_height(fnt) * 2 + 4;
        }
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
    for (int i = 0; i < 256; i++)
        rectfill(sheet, 8 + (i % 16) * 22, y + (i / 16) * 22, 8 + (i % 16) * 22 + 19, y + (i / 16) * 22 + 19, i);
    BITMAP *bg = bitmap_at(d, BMP_MISSION_BACKGROUND);
    stretch_blit(bg, sheet, 0, 340, 320, 60, 420, y, 640, 120);
    stretch_blit(bg, sheet, 0, 0, 320, 60, 420, y + 120, 640, 120);
    y += 16 * 22 + 8;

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
        blit(bitmap_at(d, SPR_BAR_FIREPOWER), arena, 0, 0, px, py, 10 / 2, 3);
        blit(bitmap_at(d, SPR_BAR_HEALTH), arena, 0, 0, px, py + 5, 50 / 5, 3);
    }
    masked_blit(bitmap_at(d, SPR_SHIP1_IDLE_UP), arena, 0, 0, 20, 20, 15, 15);
    masked_blit(bitmap_at(d, SPR_SHIP2_IDLE_UP), arena, 0, 0, 290, 170, 15, 15);
    scaled(arena, big, 0, 0, 2);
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
    return rc ? 1 : 0;
}
