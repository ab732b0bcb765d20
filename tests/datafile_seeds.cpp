// Writes the starting corpus of the datafile fuzz target: three small
// datafiles the game accepts (88 objects of the right types, each as small
// as its type allows), plain, packed object by object and packed as a whole,
// written with the library's packfile functions in the datafile layout.
//   datafile_seeds <folder>   (the folder is emptied first)

#include "shell/asset_check.h"
#include "shell/assets.h"
#include "shell/datafile_check.h"

#include <allegro.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct packing {
    const char *name;
    const char *mode;      // how the file is opened
    int pack_objects;      // each object's chunk packed on its own
};

const packing PACKINGS[] = {
    {"plain.dat", F_WRITE_NOPACK, 0},
    {"objects_packed.dat", F_WRITE_NOPACK, 1},
    {"file_packed.dat", F_WRITE_PACKED, 0},
};

// A quarter note and the end of the track.
const unsigned char TRACK[] = {0x00, 0x90, 0x3c, 0x40, 0x60, 0x80, 0x3c, 0x40, 0x00, 0xff, 0x2f, 0x00};

void write_contents(PACKFILE *f, int type, bool variant)
{
    switch (type) {
    case DAT_BITMAP:   // 8 bits, 2x2
        pack_mputw(8, f);
        pack_mputw(2, f);
        pack_mputw(2, f);
        pack_mputl(0x01020304, f);
        break;
    case DAT_SAMPLE:   // 8-bit mono, or 16-bit stereo; four frames
        pack_mputw(variant ? -16 : 8, f);
        pack_mputw(22050, f);
        pack_mputl(4, f);
        for (int i = 0; i < (variant ? 16 : 4); i++)
            pack_putc(0x80 + i, f);
        break;
    case DAT_MIDI:     // one short track, 31 empty ones
        pack_mputw(120, f);
        pack_mputl(sizeof TRACK, f);
        pack_fwrite(TRACK, sizeof TRACK, f);
        for (int track = 1; track < 32; track++)
            pack_mputl(0, f);
        break;
    case DAT_FONT:     // one range of three characters, mono or 8-bit, 2x1 pixels each
        pack_mputw(0, f);
        pack_mputw(1, f);
        pack_putc(variant ? 0 : 1, f);
        pack_mputl('A', f);
        pack_mputl('C', f);
        for (int c = 'A'; c <= 'C'; c++) {
            pack_mputw(2, f);
            pack_mputw(1, f);
            pack_putc(c, f);
            if (variant)
                pack_putc(c, f);
        }
        break;
    default:           // the palette
        for (int i = 0; i < PAL_SIZE; i++)
            pack_mputl(static_cast<long>(i & 63) << 24, f);
        break;
    }
}

bool write_seed(const std::string &path, const packing &p)
{
    PACKFILE *f = pack_fopen(path.c_str(), p.mode);
    if (!f)
        return false;
    pack_mputl(DAT_MAGIC, f);
    pack_mputl(ASSET_COUNT, f);
    for (int i = 0; i < ASSET_COUNT; i++) {
        std::string name = std::to_string(i);
        pack_mputl(DAT_PROPERTY, f);
        pack_mputl(DAT_ID('N', 'A', 'M', 'E'), f);
        pack_mputl(static_cast<long>(name.size()), f);
        pack_fwrite(name.data(), static_cast<long>(name.size()), f);
        int type = expected_asset_type(i);
        pack_mputl(type, f);
        f = pack_fopen_chunk(f, p.pack_objects);
        write_contents(f, type, p.pack_objects && i % 2);
        f = pack_fclose_chunk(f);
    }
    return pack_fclose(f) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: datafile_seeds <folder>\n");
        return 2;
    }
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(argv[1]);
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    for (const packing &p : PACKINGS) {
        std::string path = std::string(argv[1]) + "/" + p.name;
        const char *fault = nullptr;
        DATAFILE *data = write_seed(path, p) ? load_game_data(path.c_str(), &fault) : nullptr;
        if (!data) {
            std::fprintf(stderr, "datafile_seeds: %s: %s\n", path.c_str(), fault ? fault : "cannot write");
            return 1;
        }
        unload_datafile(data);
    }
    return 0;
}
