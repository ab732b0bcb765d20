// A save killed at any moment loses nothing: a child process saves the profile
// over and over while this process kills it with SIGKILL after a random
// while, 1,000 times. After every kill the slot file holds the last save the
// child finished or the one it was making, all 18 bytes of one of them, never
// missing, short or mixed; the temporary file a kill leaves behind stands in
// the way of neither the next save nor the next read.

#include "harness.h"
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr int KILLS = 1000;

// Save number k: every field follows from k, so bytes of two saves mixed
// together never read as a save.
profile_record save_number(int32_t k)
{
    return profile_record{k, k, static_cast<int16_t>(k & 0x7fff), static_cast<int16_t>((k * 3) & 0x7fff),
                          static_cast<int16_t>(1 + k % 3), static_cast<int16_t>(k % 2),
                          static_cast<int16_t>((k / 2) % 2)};
}

std::vector<unsigned char> slot_file_bytes(int32_t k)
{
    const profile_record r = save_number(k);
    std::vector<unsigned char> out;
    auto put = [&](uint32_t value, int width) {
        for (int i = 0; i < width; i++)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(static_cast<uint32_t>(r.score), 4);
    put(static_cast<uint32_t>(r.mission) + 1u, 4);
    for (int16_t field : {r.firepower, r.defence, r.difficulty, r.shield_unlocked, r.laser_unlocked})
        put(static_cast<uint16_t>(field), 2);
    return out;
}

std::vector<unsigned char> read_bytes(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The child: says it is ready (save `from` - 1 is the last one finished),
// then from save `from` on saves forever and reports each save it finished.
[[noreturn]] void save_forever(int32_t from, int report)
{
    for (int32_t k = from - 1;; k++) {
        if (write(report, &k, sizeof k) != sizeof k)
            _exit(2);
        profile = save_number(k + 1);
        save_profile();
    }
}

// The last save the child reported finished. Reads until the dead child's end
// of the pipe closes.
int32_t last_reported(int report, int32_t before)
{
    int32_t k = before, got;
    while (read(report, &got, sizeof got) == sizeof got)
        k = got;
    return k;
}

struct tally {
    int old_file = 0;        // the kill came before the save in progress replaced the file
    int new_file = 0;        // the save in progress had replaced the file
    int temp_left = 0;       // a slotN.dat.tmp was left behind
    int saves = 0;           // saves finished by all the children together
};

TEST(killed_save, a_slot_file_is_always_the_old_or_the_new_eighteen_bytes)
{
    // In memory where there is such a folder: a save then takes microseconds
    // instead of the disk's flushes, and a kill hits a process the same way.
    if (access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 1);
    scratch_folder folder;
    current_slot = 2;
    profile = save_number(0);
    save_profile();

    // How long one save takes here, so that the kills fall all over it.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; i++)
        save_profile();
    auto save_time = (std::chrono::steady_clock::now() - start) / 20;
    int max_delay_us = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(save_time).count()) * 10 + 20;

    std::mt19937 random(20241217);
    std::uniform_int_distribution<int> delay_us(0, max_delay_us);
    int32_t on_file = 0;   // the save the slot file holds
    tally seen;
    for (int kill_number = 0; kill_number < KILLS; kill_number++) {
        SCOPED_TRACE("kill " + std::to_string(kill_number));
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            save_forever(on_file + 1, report[1]);
        }
        close(report[1]);
        // The kill comes a random while after the child is ready to save.
        int32_t ready;
        ASSERT_EQ(read(report[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
        ASSERT_EQ(ready, on_file);
        usleep(static_cast<useconds_t>(delay_us(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own";
        int32_t finished = last_reported(report[0], on_file);
        close(report[0]);
        seen.saves += finished - on_file;

        // The file is the last finished save or the one after it, whole.
        std::vector<unsigned char> file = read_bytes("slot2.dat");
        if (file == slot_file_bytes(finished)) {
            seen.old_file++;
            on_file = finished;
        } else if (file == slot_file_bytes(finished + 1)) {
            seen.new_file++;
            on_file = finished + 1;
        } else {
            FAIL() << "slot2.dat is " << file.size() << " bytes, neither save " << finished << " nor "
                   << finished + 1;
        }

        // A leftover temporary file is never read as the slot.
        if (folder.exists("slot2.dat.tmp")) {
            seen.temp_left++;
            std::ofstream("slot2.dat.tmp", std::ios::binary | std::ios::app) << "spoilt";
        }
        profile = save_number(-1);
        ASSERT_TRUE(load_profile());
        EXPECT_EQ(profile.score, on_file);
        EXPECT_EQ(profile.laser_unlocked, save_number(on_file).laser_unlocked);
    }

    // After all the kills, a save goes through whatever was left behind.
    profile = save_number(on_file + 1);
    save_profile();
    EXPECT_EQ(read_bytes("slot2.dat"), slot_file_bytes(on_file + 1));
    EXPECT_FALSE(folder.exists("slot2.dat.tmp"));

    std::printf("killed_save: %d kills (one save took %lld us, kills after 0 to %d us): slot file old %d, new %d; "
                "temporary file left %d times; %d saves finished\n",
                KILLS, static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(save_time).count()),
                max_delay_us, seen.old_file, seen.new_file, seen.temp_left, seen.saves);
    // The kills must have fallen both before and after replacements, or the
    // test saw nothing. A kill finds the new file only in the short moment
    // between the rename and the child's report: about 15 in a hundred here,
    // 2 in a hundred under the sanitizers.
    EXPECT_GT(seen.old_file, KILLS / 20);
    EXPECT_GT(seen.new_file, 0);
    EXPECT_GT(seen.temp_left, KILLS / 20);
}

} // namespace
