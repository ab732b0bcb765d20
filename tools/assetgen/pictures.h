#pragma once

// Every picture of the game, made from the sources under assets/.

#include "sources.h"

#include <allegro.h>

#include <map>
#include <string>

struct art_sources {
    std::string dir;  // the assets/ directory
    glyph_font menu_font, message_font;
    std::map<std::string, pixel_grid> ships, enemies, boss, shots;
};

art_sources load_art_sources(const std::string &asset_dir);

// Picture for each catalogue name (SPR_..., BMP_...); the caller frees them.
std::map<std::string, BITMAP *> make_pictures(const art_sources &src);

// The font's glyph sheet in the layout the datafile packer reads: cells of
// colour 0 with ink 1, framed by lines of colour 255.
BITMAP *make_font_sheet(const glyph_font &f);
