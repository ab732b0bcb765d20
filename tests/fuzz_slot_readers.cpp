// Fuzz target: any bytes at all as a slot file, read by both slot readers.
// Each reader must take exactly the fields the file holds whole, little-endian,
// and leave the others alone; bytes after the 18th must make no difference.

#include "profile/profile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Values that show a field was left alone.
const profile_record BEFORE_PROFILE = {-111, -222, -3, -4, -5, -6, -7};
const duel_player_record BEFORE_PLAYER = {1, -13, -14, -15, -16};

int64_t little_endian(const uint8_t *data, size_t offset, size_t width, size_t size, int64_t unchanged)
{
    if (offset + width > size || offset + width > SLOT_FILE_SIZE)
        return unchanged;
    uint32_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = (value << 8) | data[offset + i];
    return width == 4 ? static_cast<int64_t>(static_cast<int32_t>(value))
                      : static_cast<int64_t>(static_cast<int16_t>(static_cast<uint16_t>(value)));
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "slot reader fault: %s\n", what);
        std::abort();
    }
}

// The folder the readers work in, removed when the fuzzer ends.
char work_folder[] = "/tmp/veltrano-fuzz-XXXXXX";

void remove_work_folder()
{
    std::remove("slot1.dat");
    std::remove("slot1.dat.tmp");
    if (chdir("/") == 0)
        rmdir(work_folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers work in the current folder: give them one of their own.
    if (!mkdtemp(work_folder) || chdir(work_folder) != 0)
        std::abort();
    std::atexit(remove_work_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::FILE *file = std::fopen("slot1.dat", "wb");
    if (!file)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    current_slot = 1;
    profile = BEFORE_PROFILE;
    check(load_profile(), "load_profile did not open the file");
    check(profile.score == little_endian(data, 0, 4, size, BEFORE_PROFILE.score), "score");
    check(profile.mission == little_endian(data, 4, 4, size, BEFORE_PROFILE.mission), "mission");
    check(profile.firepower == little_endian(data, 8, 2, size, BEFORE_PROFILE.firepower), "firepower");
    check(profile.defence == little_endian(data, 10, 2, size, BEFORE_PROFILE.defence), "defence");
    check(profile.difficulty == little_endian(data, 12, 2, size, BEFORE_PROFILE.difficulty), "difficulty");
    check(profile.shield_unlocked == little_endian(data, 14, 2, size, BEFORE_PROFILE.shield_unlocked), "shield");
    check(profile.laser_unlocked == little_endian(data, 16, 2, size, BEFORE_PROFILE.laser_unlocked), "laser");

    duel_player[0] = BEFORE_PLAYER;
    duel_player[1] = BEFORE_PLAYER;
    check(load_duel_player(1) == 0, "load_duel_player did not open the file");
    const duel_player_record &p = duel_player[1];
    check(p.slot == 1, "player slot");
    check(p.firepower == little_endian(data, 8, 2, size, BEFORE_PLAYER.firepower), "player firepower");
    check(p.defence == little_endian(data, 10, 2, size, BEFORE_PLAYER.defence), "player defence");
    check(p.shield_unlocked == little_endian(data, 14, 2, size, BEFORE_PLAYER.shield_unlocked), "player shield");
    check(p.laser_unlocked == little_endian(data, 16, 2, size, BEFORE_PLAYER.laser_unlocked), "player laser");
    check(std::memcmp(&duel_player[0], &BEFORE_PLAYER, sizeof BEFORE_PLAYER) == 0, "the other player");

    // A whole file read back and saved again gives the same 18 bytes, with the
    // mission one on: the save stores the next mission after the one in memory.
    if (size >= SLOT_FILE_SIZE) {
        save_profile();
        uint8_t saved[SLOT_FILE_SIZE + 1];
        std::FILE *in = std::fopen("slot1.dat", "rb");
        check(in != nullptr, "saved file missing");
        size_t length = std::fread(saved, 1, sizeof saved, in);
        std::fclose(in);
        check(length == SLOT_FILE_SIZE, "saved file length");
        uint8_t expected[SLOT_FILE_SIZE];
        std::memcpy(expected, data, SLOT_FILE_SIZE);
        uint32_t mission = static_cast<uint32_t>(little_endian(data, 4, 4, size, 0)) + 1u;
        for (int i = 0; i < 4; i++)
            expected[4 + i] = static_cast<uint8_t>(mission >> (8 * i));
        check(std::memcmp(saved, expected, SLOT_FILE_SIZE) == 0, "saved bytes");
    }
    return 0;
}
