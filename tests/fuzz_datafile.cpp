// Fuzz target: any bytes at all as veltrano.dat, through the check and load
// start-up does. Never a crash or a sanitizer report; always either the loaded
// game data or the one-line error naming the file, never both or neither.

#include "shell/asset_check.h"
#include "shell/datafile_check.h"

#include <allegro.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The folder the datafile is written to, removed when the fuzzer ends.
char work_folder[] = "/tmp/veltrano-fuzz-dat-XXXXXX";

void remove_work_folder()
{
    std::remove("veltrano.dat");
    if (chdir("/") == 0)
        rmdir(work_folder);
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "datafile load fault: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!mkdtemp(work_folder) || chdir(work_folder) != 0)
        std::abort();
    std::atexit(remove_work_folder);
    // The library as the headless start-up has it: no display, 8-bit bitmaps.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        std::abort();
    set_color_depth(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *file = std::fopen("veltrano.dat", "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    const char *fault = nullptr;
    DATAFILE *loaded = load_game_data("veltrano.dat", &fault);
    check((loaded == nullptr) != (fault == nullptr), "neither or both of data and error");
    if (fault) {
        check(std::strncmp(fault, "cannot load veltrano.dat ", 25) == 0 ||
                  std::strncmp(fault, "veltrano.dat ", 13) == 0,
              "the error does not name the file");
        check(std::strchr(fault, '\n') == nullptr, "the error is more than one line");
        return 0;
    }
    for (int i = 0; i < 88; i++) {
        check(loaded[i].type == expected_asset_type(i), "object of the wrong type loaded");
        if (loaded[i].type == DAT_BITMAP)
            check(bitmap_color_depth(static_cast<BITMAP *>(loaded[i].dat)) == 8, "bitmap not 8-bit");
    }
    unload_datafile(loaded);
    return 0;
}
