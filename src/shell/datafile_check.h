#pragma once
// veltrano.dat read through before the library loads it. Allegro's own loader
// trusts every count and size in the file and crashes on one cut short; this
// walk reads the same structure with the packfile functions, which return
// short counts on a damaged file, and finds the fault instead.

#include <allegro.h>

// Null when the datafile at `path` is whole: readable (plain, compressed as
// a whole or object by object), exactly ASSET_COUNT objects, each of the type
// the game expects at its index, every property, size and count inside an
// object backed by the bytes it announces. Otherwise a one-line description
// naming the file and the first fault.
const char *datafile_fault(const char *path);

// The checked load start-up uses: the walk above, then the library's loader,
// then the check of what it loaded. Null on any fault, with `fault` set to
// its description (the same kind of line as above).
DATAFILE *load_game_data(const char *path, const char **fault);
