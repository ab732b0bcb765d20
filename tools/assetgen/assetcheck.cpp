// assetcheck: refuses a datafile that does not match the asset catalogue.
//
//   assetcheck <veltrano.dat> <tbild.pcx>
//
// Prints every problem found and exits with status 1 if there is any.

#include "catalogue.h"
#include "shell/assets.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <veltrano.dat> <tbild.pcx>\n", argv[0]);
        return 2;
    }
    // SYSTEM_NONE starts Allegro without a screen, so the check can run in a build that has no
    // display.
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    // Set before anything is loaded, because Allegro may convert pictures to the current colour
    // depth as it reads them, and the checks compare palette indices.
    set_color_depth(8);
    DATAFILE *data = load_datafile(argv[1]);
    if (!data) {
        std::fprintf(stderr, "assetcheck: cannot load %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> problems = check_datafile(data);
    PALETTE title_pal;
    BITMAP *title = load_pcx(argv[2], title_pal);
    if (!title) {
        problems.push_back(std::string("cannot load ") + argv[2]);
    } else {
        if (title->w != 320 || title->h != 200) problems.push_back("tbild.pcx is not 320x200");
        // check_datafile reports a short or wrongly typed datafile but does not stop the run, so
        // the entry's presence and type are tested again before its data is read as a palette.
        if (datafile_count(data) > PAL_GAME && data[PAL_GAME].type == DAT_PALETTE)
            for (const std::string &p : check_title_palette(title_pal, static_cast<RGB *>(data[PAL_GAME].dat)))
                problems.push_back(p);
        destroy_bitmap(title);
    }
    for (const std::string &p : problems) std::fprintf(stderr, "assetcheck: %s\n", p.c_str());
    // The problems are strings of their own, so they outlive the datafile.
    unload_datafile(data);
    if (!problems.empty()) {
        std::fprintf(stderr, "assetcheck: %s does not match the catalogue (%zu problems)\n", argv[1], problems.size());
        return 1;
    }
    std::printf("assetcheck: %s matches the catalogue\n", argv[1]);
    return 0;
}
