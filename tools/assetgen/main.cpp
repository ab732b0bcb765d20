// assetgen: turns the art sources under assets/ into the PCX files that the
// build packs into veltrano.dat, plus tbild.pcx and the packing list.
//
//   assetgen <assets dir> <output dir>

#include "catalogue.h"
#include "shell/assets.h"
#include "pictures.h"
#include "sources.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <assets dir> <output dir>\n", argv[0]);
        return 2;
    }
    const std::string in = argv[1], out = argv[2];
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 1;
    set_color_depth(8);

    PALETTE palette;
    load_palette_script(in + "/palette.txt", palette);
    art_sources src = load_art_sources(in);
    std::map<std::string, BITMAP *> pictures = make_pictures(src);

    auto save = [&](const std::string &file, BITMAP *bmp) {
        if (save_pcx((out + "/" + file).c_str(), bmp, palette) != 0) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", out.c_str(), file.c_str());
            std::exit(1);
        }
    };

    // The packing list: one line per object in datafile order.
    std::ofstream list(out + "/pack_list.txt");
    for (const catalogue_entry &e : asset_catalogue()) {
        std::string file = asset_file_name(e);
        if (e.kind == asset_kind::bitmap) {
            auto it = pictures.find(e.name);
            if (it == pictures.end()) {
                std::fprintf(stderr, "assetgen: no picture made for %s\n", e.name);
                return 1;
            }
            save(file, it->second);
        } else if (e.kind == asset_kind::font) {
            BITMAP *sheet = make_font_sheet(e.index == FONT_MENU ? src.menu_font : src.message_font);
            save(file, sheet);
            destroy_bitmap(sheet);
        } else if (e.kind == asset_kind::palette) {
            BITMAP *dot = create_bitmap_ex(8, 1, 1);
            clear_to_color(dot, 0);
            save(file, dot);
            destroy_bitmap(dot);
        }
        list << dat_type_name(e.kind) << ' ' << file << ' ' << e.name << '\n';
    }
    // The campaign takes its palette from the title picture's file.
    save("tbild.pcx", pictures.at("BMP_TITLE"));
    for (auto &p : pictures) destroy_bitmap(p.second);
    return 0;
}
