// Writes the starting corpus of the recording reader's fuzz target: a short
// recording that ended by itself, one that was left in a duel, with slot
// files, seeds, energy ticks, weapon keys and seconds of play, that one
// cut short, and one that played an online duel.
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
    ended.datafile_digest = 0x0102030405060708ull;
    ended.start_seed = 1;
    for (int i = 0; i < 40; i++)
        ended.add_poll(static_cast<uint16_t>(i % 10 < 3 ? 1u << 4 : 0));
    ended.seconds = {{{20, 0}, 0x99}};
    ended.end = {40, 3};
    ended.frames = 70;
    ended.played = REPLAY_PLAYED_CAMPAIGN;
    ended.result = "frames 70 mission 1 score 0 health 40 wins 0:0";
    ended.digest = 0x1122334455667788ull;

    replay_record left = ended;
    left.slot_present[0] = true;
    left.slot_bytes[0] = std::string(18, '\x01');
    left.slot_present[3] = true;
    left.slot_bytes[3] = "\x05\x00";
    left.seeds = {1234567};
    left.add_poll(static_cast<uint16_t>(1u << 11 | 1u << 14 | 3));
    left.ticks = {{5, 2}, {20, 0}, {41, 1}};
    left.seconds.push_back({{30, 4}, 0x77});
    left.ending = replay_ending::LEFT;
    left.end = {41, 7};
    left.played = REPLAY_PLAYED_DUEL;

    replay_record cut = left;
    cut.ending = replay_ending::CUT;

    replay_record online = left;
    online.online.played = true;
    online.online.hosting = true;
    online.online.slot_present[0][0] = true;
    online.online.slot_bytes[0][0] = std::string(18, '\x02');
    online.online.slot_present[1][2] = true;
    online.online.fight_ends = {0x0a0b0c0d0e0f1011ull, 0x1213141516171819ull};
    online.online.ending = replay_online_end::IN_CALL;
    online.online.at = {35, 0};
    online.online.line = "the other player left the game";

    std::ofstream(std::string(argv[1]) + "/online.vrp", std::ios::binary) << encode_replay(online);
    std::ofstream(std::string(argv[1]) + "/ended.vrp", std::ios::binary) << encode_replay(ended);
    std::ofstream(std::string(argv[1]) + "/left.vrp", std::ios::binary) << encode_replay(left);
    std::ofstream(std::string(argv[1]) + "/cut.vrp", std::ios::binary) << encode_replay(cut);
    return 0;
}
