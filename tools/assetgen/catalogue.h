#pragma once

// The table of every object in veltrano.dat and the rules a built datafile must
// meet. The generator packs from this table, the build-time checker and the
// catalogue test check against it, so there is one place that says what object
// N is.

#include <allegro.h>

#include <string>
#include <vector>

enum class asset_kind { bitmap, sample, midi, font, palette };

// What a bitmap is used for; decides the content rules it must follow.
enum class bitmap_role {
    none,        // not a bitmap
    masked,      // sprite drawn with masked_blit: colour 0 is see-through
    duel_masked, // masked sprite that is on screen during a duel fight: no wall colour
    duel_opaque, // opaque piece on screen during a duel fight, fills its rectangle, no wall colour
    explosion,   // opaque explosion frame, also shown in the duel: no wall colour
    opaque,      // opaque picture (colour 0 is black)
    arena        // duel arena: walls in the wall colour, start places free
};

struct catalogue_entry {
    int index;           // position in the datafile
    const char *name;    // constant naming the position, also the object's name
    asset_kind kind;
    int w, h;            // bitmaps: the picture's exact size (0 for other kinds)
    bitmap_role role;
};

// The palette index the duel treats as solid wall.
constexpr int WALL_COLOUR = 7;

// Upper bounds on the font heights the screens are laid out for.
constexpr int FONT_MENU_MAX_HEIGHT = 14;
constexpr int FONT_MESSAGE_MAX_HEIGHT = 10;

// Duel ship start places and status panel rectangles.
struct area { int x, y, w, h; };
extern const area ARENA_KEEP_FREE[4];

const std::vector<catalogue_entry> &asset_catalogue();

// File the object is packed from: its name in lower case with .pcx, .wav or .mid.
std::string asset_file_name(const catalogue_entry &entry);

// Name of an object's datafile type ("BMP", "SAMP", "MIDI", "FONT", "PAL").
const char *dat_type_name(asset_kind kind);

// Each check returns a list of problems (empty = fine), worded for a person
// reading a build log.
std::vector<std::string> check_object(const DATAFILE &object, const catalogue_entry &entry);
std::vector<std::string> check_palette(const RGB *pal);
std::vector<std::string> check_font_layout(FONT *menu, FONT *message);
std::vector<std::string> check_arena(BITMAP *arena);
std::vector<std::string> check_title_palette(const RGB *title_pal, const RGB *game_pal);

// Every check over a loaded datafile: the count, each object, palette, fonts.
std::vector<std::string> check_datafile(const DATAFILE *data);

// Number of objects in a loaded datafile.
int datafile_count(const DATAFILE *data);
