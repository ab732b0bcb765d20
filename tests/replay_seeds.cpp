// Writes the starting corpus of the recording reader's fuzz target: a short
// recording that ended by itself and one that was left in a duel, with slot
// files, seeds, energy ticks and weapon keys.
//   replay_seeds <folder>   (the folder is emptied first)

#include "replay/replay_file.h"

#include <filesystem>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(argv[1]);

    replay_record ended;
    ended.game_version = "1.0.0";
    ended.start_seed = 1;
    for (int i = 0; i < 40; i++)
        ended.add_poll(static_cast<uint16_t>(i % 10 < 3 ? 1u << 4 : 0));
    ended.end = {40, 3};
    ended.digest = 0x1122334455667788ull;

    replay_record left = ended;
    left.slot_present[0] = true;
    left.slot_bytes[0] = std::string(18, '\x01');
    left.slot_present[3] = true;
    left.slot_bytes[3] = "\x05\x00";
    left.seeds = {1234567};
    left.add_poll(static_cast<uint16_t>(1u << 11 | 1u << 14 | 3));
    left.ticks = {{5, 2}, {20, 0}, {41, 1}};
    left.ending = replay_ending::LEFT;
    left.end = {41, 7};

    std::ofstream(std::string(argv[1]) + "/ended.vrp", std::ios::binary) << encode_replay(ended);
    std::ofstream(std::string(argv[1]) + "/left.vrp", std::ios::binary) << encode_replay(left);
    return 0;
}
