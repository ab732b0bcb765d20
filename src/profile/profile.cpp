#include "profile/profile.h"

#include "platform/platform.h"
#include "profile/save_hook.h"
#include "shell/assets.h"
#include "shell/game_objects.h"

#include <fcntl.h>
#include <unistd.h>

#include <allegro.h>

#include <cstdio>
#include <cstring>

profile_record profile = {0, 1, 0, 0, 0, 0, 0};
int16_t current_slot = 1;
duel_player_record duel_player[2] = {};
bool (*slot_save_before_replace)(const char *temp_name, const char *slot_name) = nullptr;

// Where each field sits in a slot file.
enum slot_offset {
    AT_SCORE = 0,
    AT_MISSION = 4,
    AT_FIREPOWER = 8,
    AT_DEFENCE = 10,
    AT_DIFFICULTY = 12,
    AT_SHIELD = 14,
    AT_LASER = 16,
};

// "slotN.dat" for slots 1 to 5; false for any other number.
static bool slot_file_name(int slot, char (&name)[16])
{
    if (slot < 1 || slot > SLOT_COUNT)
        return false;
    std::snprintf(name, sizeof name, "slot%d.dat", slot);
    return true;
}

// The first 18 bytes of a slot file (fewer when it is shorter) and how many there were.
struct slot_bytes {
    unsigned char data[SLOT_FILE_SIZE];
    int length;
};

static bool read_slot_file(int slot, slot_bytes &bytes)
{
    char name[16];
    if (!slot_file_name(slot, name))
        return false;
    std::FILE *file = std::fopen(name, "rb");
    if (!file)
        return false;
    bytes.length = static_cast<int>(std::fread(bytes.data, 1, SLOT_FILE_SIZE, file));
    std::fclose(file);
    return true;
}

// A field is taken only when the file holds all of its bytes; a field cut by
// the end of a short file keeps the value it had.
static void take_int32(const slot_bytes &bytes, int offset, int32_t &field)
{
    if (offset + 4 > bytes.length)
        return;
    uint32_t value = 0;
    for (int i = 3; i >= 0; i--)
        value = (value << 8) | bytes.data[offset + i];
    field = static_cast<int32_t>(value);
}

static void take_int16(const slot_bytes &bytes, int offset, int16_t &field)
{
    if (offset + 2 > bytes.length)
        return;
    field = static_cast<int16_t>(static_cast<uint16_t>(bytes.data[offset] | (bytes.data[offset + 1] << 8)));
}

static void put_int32(unsigned char *out, int32_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

static void put_int16(unsigned char *out, int16_t value)
{
    uint16_t bits = static_cast<uint16_t>(value);
    out[0] = static_cast<unsigned char>(bits);
    out[1] = static_cast<unsigned char>(bits >> 8);
}

// What the duel takes of a slot file; score, mission and difficulty mean nothing to it.
static void take_duel_fields(const slot_bytes &bytes, duel_player_record &record)
{
    take_int16(bytes, AT_FIREPOWER, record.firepower);
    take_int16(bytes, AT_DEFENCE, record.defence);
    take_int16(bytes, AT_SHIELD, record.shield_unlocked);
    take_int16(bytes, AT_LASER, record.laser_unlocked);
}

bool load_profile()
{
    slot_bytes bytes;
    if (!read_slot_file(current_slot, bytes))
        return false;
    // The file's mission is the next one to play, and that is what the campaign plays.
    take_int32(bytes, AT_SCORE, profile.score);
    take_int32(bytes, AT_MISSION, profile.mission);
    take_int16(bytes, AT_FIREPOWER, profile.firepower);
    take_int16(bytes, AT_DEFENCE, profile.defence);
    take_int16(bytes, AT_DIFFICULTY, profile.difficulty);
    take_int16(bytes, AT_SHIELD, profile.shield_unlocked);
    take_int16(bytes, AT_LASER, profile.laser_unlocked);
    return true;
}

int load_duel_player(int player)
{
    if (player < 0 || player > 1)
        return 1;
    duel_player_record &record = duel_player[player];
    slot_bytes bytes;
    if (!read_slot_file(record.slot, bytes))
        return 1;
    take_duel_fields(bytes, record);
    return 0;
}

void take_duel_stats(const unsigned char *data, size_t length, duel_player_record &record)
{
    slot_bytes bytes;
    bytes.length = static_cast<int>(length < SLOT_FILE_SIZE ? length : SLOT_FILE_SIZE);
    std::memcpy(bytes.data, data, bytes.length);
    take_duel_fields(bytes, record);
}

// Writes the whole buffer to a new file and makes sure it is on the disk.
static bool write_file_to_disk(const char *name, const unsigned char *data, int length)
{
    std::FILE *file = std::fopen(name, "wb");
    if (!file)
        return false;
    bool written = std::fwrite(data, 1, length, file) == static_cast<size_t>(length);
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    return written;
}

// After the rename, the folder's entry for the slot file has to reach the disk too.
static void sync_working_folder()
{
    int folder = open(".", O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return;
    fsync(folder);
    close(folder);
}

void save_profile()
{
    char name[16];
    if (!slot_file_name(current_slot, name))
        return;
    char temp_name[24];
    std::snprintf(temp_name, sizeof temp_name, "%s.tmp", name);

    unsigned char data[SLOT_FILE_SIZE];
    put_int32(data + AT_SCORE, profile.score);
    // The file keeps the next mission to play; the one in memory stays as it is.
    put_int32(data + AT_MISSION, static_cast<int32_t>(static_cast<uint32_t>(profile.mission) + 1u));
    put_int16(data + AT_FIREPOWER, profile.firepower);
    put_int16(data + AT_DEFENCE, profile.defence);
    put_int16(data + AT_DIFFICULTY, profile.difficulty);
    put_int16(data + AT_SHIELD, profile.shield_unlocked);
    put_int16(data + AT_LASER, profile.laser_unlocked);

    // The old file stays whole until the new one is complete on the disk; the
    // rename swaps them in one step. A full or read-only card costs this save
    // only, never the progress saved before.
    if (!write_file_to_disk(temp_name, data, SLOT_FILE_SIZE) ||
        (slot_save_before_replace && !slot_save_before_replace(temp_name, name)) ||
        std::rename(temp_name, name) != 0) {
        std::remove(temp_name);
        return;
    }
    sync_working_folder();
}

void delete_slot(int slot)
{
    char name[16];
    if (slot_file_name(slot, name))
        std::remove(name);
    // The sound confirms the press, whether or not there was a file.
    if (game_data)
        sys_play_sample(static_cast<SAMPLE *>(game_data[SND_SLOT_DELETE].dat), 255);
}
