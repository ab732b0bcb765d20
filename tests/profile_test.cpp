// The profile, the duel players' records and the slot files on disk.

#include "harness.h"
#include "platform/headless.h"
#include "profile/profile.h"
#include "profile/save_hook.h"
#include "shell/assets.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// 6000 points, next mission 3, firepower 12, defence 60, "Mittel", shield won, no laser.
const bytes SAVED_AT_MISSION_2 = {0x70, 0x17, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0C,
                                  0x00, 0x3C, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};

// Values no slot file of these tests holds, to see which fields a read left alone.
const profile_record UNTOUCHED_PROFILE = {-111, -222, -3, -4, -5, -6, -7};
const duel_player_record UNTOUCHED_PLAYER = {0, -13, -14, -15, -16};

void write_file(const std::string &name, const bytes &content)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(content.data()), static_cast<std::streamsize>(content.size()));
}

bytes read_file(const scratch_folder &folder, const std::string &name)
{
    std::string s = folder.read(name);
    return bytes(s.begin(), s.end());
}

bool same(const profile_record &a, const profile_record &b)
{
    return a.score == b.score && a.mission == b.mission && a.firepower == b.firepower && a.defence == b.defence &&
           a.difficulty == b.difficulty && a.shield_unlocked == b.shield_unlocked &&
           a.laser_unlocked == b.laser_unlocked;
}

bool same(const duel_player_record &a, const duel_player_record &b)
{
    return a.slot == b.slot && a.firepower == b.firepower && a.defence == b.defence &&
           a.shield_unlocked == b.shield_unlocked && a.laser_unlocked == b.laser_unlocked;
}

// Each test works in a folder of its own, with the records in a known state.
class slot_files : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile = UNTOUCHED_PROFILE;
        duel_player[0] = UNTOUCHED_PLAYER;
        duel_player[1] = UNTOUCHED_PLAYER;
        current_slot = 1;
        slot_save_before_replace = nullptr;
    }
    void TearDown() override { slot_save_before_replace = nullptr; }

    // The profile of the example save: mission 2 in memory.
    static profile_record mission_2_profile() { return {6000, 2, 12, 60, 2, 1, 0}; }

    scratch_folder folder;
};

TEST_F(slot_files, the_example_profile_is_stored_byte_for_byte_and_read_back)
{
    profile = mission_2_profile();
    current_slot = 2;
    save_profile();
    EXPECT_EQ(read_file(folder, "slot2.dat"), SAVED_AT_MISSION_2);
    // The file holds the next mission; memory keeps the one being played.
    EXPECT_EQ(profile.mission, 2);
    EXPECT_TRUE(same(profile, mission_2_profile()));

    profile = UNTOUCHED_PROFILE;
    ASSERT_TRUE(load_profile());
    profile_record expected = mission_2_profile();
    expected.mission = 3;
    EXPECT_TRUE(same(profile, expected));
}

TEST_F(slot_files, values_out_of_range_are_stored_and_taken_as_they_are)
{
    profile = {-2, 0x12345678, -1, 32767, 7, 2, -32768};
    current_slot = 5;
    save_profile();
    const bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x79, 0x56, 0x34, 0x12, 0xFF,
                            0xFF, 0xFF, 0x7F, 0x07, 0x00, 0x02, 0x00, 0x00, 0x80};
    EXPECT_EQ(read_file(folder, "slot5.dat"), expected);

    profile = UNTOUCHED_PROFILE;
    ASSERT_TRUE(load_profile());
    EXPECT_TRUE(same(profile, profile_record{-2, 0x12345679, -1, 32767, 7, 2, -32768}));
}

TEST_F(slot_files, each_slot_has_its_own_file)
{
    for (int16_t slot = 1; slot <= 5; slot++) {
        current_slot = slot;
        profile = mission_2_profile();
        profile.score = slot * 1000;
        save_profile();
    }
    for (int16_t slot = 5; slot >= 1; slot--) {
        current_slot = slot;
        ASSERT_TRUE(load_profile()) << "slot " << slot;
        EXPECT_EQ(profile.score, slot * 1000) << "slot " << slot;
        EXPECT_TRUE(folder.exists("slot" + std::to_string(slot) + ".dat"));
    }
}

TEST_F(slot_files, a_missing_file_or_a_slot_outside_one_to_five_reads_nothing)
{
    // Files that look like slots 0 and 6 are never opened.
    write_file("slot0.dat", SAVED_AT_MISSION_2);
    write_file("slot6.dat", SAVED_AT_MISSION_2);
    for (int16_t slot : {3, 0, 6, -1, 10}) {
        current_slot = slot;
        EXPECT_FALSE(load_profile()) << "slot " << slot;
        EXPECT_TRUE(same(profile, UNTOUCHED_PROFILE)) << "slot " << slot;

        duel_player[1].slot = slot;
        EXPECT_EQ(load_duel_player(1), 1) << "slot " << slot;
        duel_player_record expected = UNTOUCHED_PLAYER;
        expected.slot = slot;
        EXPECT_TRUE(same(duel_player[1], expected)) << "slot " << slot;
    }
}

TEST_F(slot_files, saving_to_a_slot_outside_one_to_five_writes_no_file)
{
    profile = mission_2_profile();
    for (int16_t slot : {0, 6, -1}) {
        current_slot = slot;
        save_profile();
    }
    for (const char *name : {"slot0.dat", "slot6.dat", "slot-1.dat", "slot0.dat.tmp", "slot6.dat.tmp"})
        EXPECT_FALSE(folder.exists(name)) << name;
}

TEST_F(slot_files, short_files_fill_the_fields_they_hold_whole_and_long_files_stop_at_18_bytes)
{
    // Bytes after the 18th would wreck every field if they were read.
    bytes long_file = SAVED_AT_MISSION_2;
    for (unsigned char b : {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11})
        long_file.push_back(b);

    struct row {
        int length;
        // Which fields the file covers whole: score mission firepower defence difficulty shield laser.
        bool covered[7];
    };
    const row rows[] = {
        {0, {false, false, false, false, false, false, false}},
        {3, {false, false, false, false, false, false, false}},
        {4, {true, false, false, false, false, false, false}},
        {7, {true, false, false, false, false, false, false}},
        {8, {true, true, false, false, false, false, false}},
        {9, {true, true, false, false, false, false, false}},
        {10, {true, true, true, false, false, false, false}},
        {12, {true, true, true, true, false, false, false}},
        {15, {true, true, true, true, true, false, false}},
        {16, {true, true, true, true, true, true, false}},
        {17, {true, true, true, true, true, true, false}},
        {18, {true, true, true, true, true, true, true}},
        {25, {true, true, true, true, true, true, true}},
    };
    const profile_record stored = {6000, 3, 12, 60, 2, 1, 0};
    for (const row &r : rows) {
        write_file("slot4.dat", bytes(long_file.begin(), long_file.begin() + r.length));

        current_slot = 4;
        profile = UNTOUCHED_PROFILE;
        EXPECT_TRUE(load_profile()) << r.length << " bytes";
        EXPECT_EQ(profile.score, r.covered[0] ? stored.score : UNTOUCHED_PROFILE.score) << r.length << " bytes";
        EXPECT_EQ(profile.mission, r.covered[1] ? stored.mission : UNTOUCHED_PROFILE.mission) << r.length << " bytes";
        EXPECT_EQ(profile.firepower, r.covered[2] ? stored.firepower : UNTOUCHED_PROFILE.firepower)
            << r.length << " bytes";
        EXPECT_EQ(profile.defence, r.covered[3] ? stored.defence : UNTOUCHED_PROFILE.defence) << r.length << " bytes";
        EXPECT_EQ(profile.difficulty, r.covered[4] ? stored.difficulty : UNTOUCHED_PROFILE.difficulty)
            << r.length << " bytes";
        EXPECT_EQ(profile.shield_unlocked, r.covered[5] ? stored.shield_unlocked : UNTOUCHED_PROFILE.shield_unlocked)
            << r.length << " bytes";
        EXPECT_EQ(profile.laser_unlocked, r.covered[6] ? stored.laser_unlocked : UNTOUCHED_PROFILE.laser_unlocked)
            << r.length << " bytes";

        duel_player[0] = UNTOUCHED_PLAYER;
        duel_player[0].slot = 4;
        EXPECT_EQ(load_duel_player(0), 0) << r.length << " bytes";
        EXPECT_EQ(duel_player[0].firepower, r.covered[2] ? stored.firepower : UNTOUCHED_PLAYER.firepower)
            << r.length << " bytes";
        EXPECT_EQ(duel_player[0].defence, r.covered[3] ? stored.defence : UNTOUCHED_PLAYER.defence)
            << r.length << " bytes";
        EXPECT_EQ(duel_player[0].shield_unlocked, r.covered[5] ? stored.shield_unlocked : UNTOUCHED_PLAYER.shield_unlocked)
            << r.length << " bytes";
        EXPECT_EQ(duel_player[0].laser_unlocked, r.covered[6] ? stored.laser_unlocked : UNTOUCHED_PLAYER.laser_unlocked)
            << r.length << " bytes";
        EXPECT_EQ(duel_player[0].slot, 4);
    }
}

TEST_F(slot_files, a_duel_player_takes_bytes_8_10_14_and_16_and_nothing_else)
{
    // Every field different, so a read from the wrong offset shows.
    const bytes file = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x21,
                        0x01, 0x32, 0x02, 0x43, 0x03, 0x54, 0x04, 0x65, 0x05};
    write_file("slot2.dat", file);
    duel_player[1].slot = 2;
    const profile_record before = profile;
    const int16_t slot_before = current_slot;

    EXPECT_EQ(load_duel_player(1), 0);
    EXPECT_TRUE(same(duel_player[1], duel_player_record{2, 0x0121, 0x0232, 0x0454, 0x0565}));
    // The other player, the campaign profile and its slot are left alone.
    EXPECT_TRUE(same(duel_player[0], UNTOUCHED_PLAYER));
    EXPECT_TRUE(same(profile, before));
    EXPECT_EQ(current_slot, slot_before);
}

// delete_slot confirms every press with the slot-delete sound.
class deleting : public slot_files {
protected:
    void SetUp() override
    {
        slot_files::SetUp();
        // Just enough of a datafile for the sound to be found by its index.
        for (int i = 0; i <= SND_SLOT_DELETE; i++) {
            fake_data[i] = DATAFILE{&objects[i], DAT_SAMPLE, 0, nullptr};
        }
        fake_data[SND_SLOT_DELETE + 1] = DATAFILE{nullptr, DAT_END, 0, nullptr};
        saved_game_data = game_data;
        game_data = fake_data;
        headless.object_index = [this](const void *object) {
            for (int i = 0; i <= SND_SLOT_DELETE; i++)
                if (object == &objects[i])
                    return i;
            return -1;
        };
        platform_select(&headless);
    }
    void TearDown() override
    {
        game_data = saved_game_data;
        slot_files::TearDown();
    }

    std::vector<std::string> sounds() const
    {
        std::vector<std::string> found;
        for (const platform_event &e : headless.events())
            if (e.text.rfind("play_sample", 0) == 0)
                found.push_back(e.text);
        return found;
    }

    char objects[SND_SLOT_DELETE + 1] = {};
    DATAFILE fake_data[SND_SLOT_DELETE + 2];
    DATAFILE *saved_game_data = nullptr;
    headless_platform headless{input_script{}};
};

TEST_F(deleting, removes_the_file_and_plays_the_sound_once_per_call_whatever_the_slot)
{
    for (const char *name : {"slot1.dat", "slot3.dat", "slot0.dat", "slot6.dat"})
        write_file(name, SAVED_AT_MISSION_2);

    struct row {
        int slot;
        const char *file_gone;   // removed by this call, or null
    };
    const row rows[] = {{3, "slot3.dat"}, {3, nullptr}, {4, nullptr}, {0, nullptr},
                        {6, nullptr},     {-1, nullptr}, {32767, nullptr},
                        // Not slot 1 in disguise: 65537 is 1 in sixteen bits.
                        {65537, nullptr}};
    std::vector<std::string> expected;
    for (const row &r : rows) {
        delete_slot(r.slot);
        expected.push_back("play_sample 19 255 127 1000 once");
        EXPECT_EQ(sounds(), expected) << "slot " << r.slot;
        if (r.file_gone) {
            EXPECT_FALSE(folder.exists(r.file_gone)) << "slot " << r.slot;
        }
    }
    // Nothing else went: not the other slot, not files that only look like slots.
    for (const char *name : {"slot1.dat", "slot0.dat", "slot6.dat"})
        EXPECT_TRUE(folder.exists(name)) << name;
}

TEST_F(deleting, a_deleted_slot_loads_as_empty)
{
    profile = mission_2_profile();
    current_slot = 1;
    save_profile();
    delete_slot(1);
    profile = UNTOUCHED_PROFILE;
    EXPECT_FALSE(load_profile());
    EXPECT_TRUE(same(profile, UNTOUCHED_PROFILE));
}

// --- The safe save: whatever goes wrong, the slot file is the old one or the new one, whole.

// The contents of the slot file before the failing save, or nothing when there was none.
struct save_failure_case {
    const char *name;
    bool old_file;
};

void PrintTo(const save_failure_case &c, std::ostream *out)
{
    *out << c.name;
}

class failing_save : public slot_files, public ::testing::WithParamInterface<save_failure_case> {
protected:
    // An older save of slot 3: 1500 points, next mission 2.
    const bytes older = {0xDC, 0x05, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0A,
                         0x00, 0x32, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

    void prepare()
    {
        if (GetParam().old_file)
            write_file("slot3.dat", older);
        current_slot = 3;
        profile = mission_2_profile();
    }

    void expect_old_file_kept()
    {
        if (GetParam().old_file) {
            EXPECT_EQ(read_file(folder, "slot3.dat"), older);
        } else {
            EXPECT_FALSE(folder.exists("slot3.dat"));
        }
        EXPECT_FALSE(folder.exists("slot3.dat.tmp"));
        // The game carries on with the profile it had.
        EXPECT_TRUE(same(profile, mission_2_profile()));
    }
};

// What the hook saw at the moment between the write and the rename.
bytes temp_at_hook;
bytes slot_at_hook;
bool slot_existed_at_hook;

bool fail_before_rename(const char *temp_name, const char *slot_name)
{
    std::ifstream temp(temp_name, std::ios::binary);
    temp_at_hook.assign(std::istreambuf_iterator<char>(temp), std::istreambuf_iterator<char>());
    std::ifstream slot(slot_name, std::ios::binary);
    slot_existed_at_hook = slot.good();
    slot_at_hook.assign(std::istreambuf_iterator<char>(slot), std::istreambuf_iterator<char>());
    return false;
}

TEST_P(failing_save, a_failure_between_the_write_and_the_rename_keeps_the_old_file)
{
    prepare();
    slot_save_before_replace = fail_before_rename;
    save_profile();
    // At that moment the new bytes were complete beside the untouched old file.
    EXPECT_EQ(temp_at_hook, SAVED_AT_MISSION_2);
    EXPECT_EQ(slot_existed_at_hook, GetParam().old_file);
    if (GetParam().old_file) {
        EXPECT_EQ(slot_at_hook, older);
    }
    expect_old_file_kept();

    // The next save, with nothing in the way, goes through.
    slot_save_before_replace = nullptr;
    save_profile();
    EXPECT_EQ(read_file(folder, "slot3.dat"), SAVED_AT_MISSION_2);
    EXPECT_FALSE(folder.exists("slot3.dat.tmp"));
}

TEST_P(failing_save, a_full_card_keeps_the_old_file)
{
    prepare();
    // Files may grow to 10 bytes only: the write of the 18 fails half way, as on a full card.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    save_profile();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    expect_old_file_kept();
}

TEST_P(failing_save, a_read_only_folder_keeps_the_old_file)
{
    prepare();
    ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
    // Root writes anywhere; do the save as an ordinary user, as the player would be.
    const uid_t user = geteuid();
    if (user == 0) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    save_profile();
    if (user == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
    expect_old_file_kept();
}

TEST_P(failing_save, a_temporary_file_left_by_a_crash_does_not_spoil_the_next_save)
{
    prepare();
    // A crash after the write left a stray, longer temporary file behind.
    write_file("slot3.dat.tmp", bytes(40, 0xEE));
    save_profile();
    EXPECT_EQ(read_file(folder, "slot3.dat"), SAVED_AT_MISSION_2);
    EXPECT_FALSE(folder.exists("slot3.dat.tmp"));
}

INSTANTIATE_TEST_SUITE_P(slot_files, failing_save,
                         ::testing::Values(save_failure_case{"over_an_old_save", true},
                                           save_failure_case{"first_save", false}),
                         [](const ::testing::TestParamInfo<save_failure_case> &info) { return info.param.name; });

TEST_F(slot_files, a_slot_file_that_cannot_be_replaced_is_left_alone)
{
    // A folder in the slot file's place: the rename is refused.
    ASSERT_EQ(mkdir("slot3.dat", 0700), 0);
    current_slot = 3;
    profile = mission_2_profile();
    save_profile();
    struct stat info;
    ASSERT_EQ(stat("slot3.dat", &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_FALSE(folder.exists("slot3.dat.tmp"));
}

} // namespace
