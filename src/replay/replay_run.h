#pragma once
// The program as a recorder of the run it plays, or as the replay of one.

#include <cstdint>
#include <functional>
#include <string>

struct replay_record;
class platform_backend;

// Puts the first bytes of each slot file of the current folder into the
// recording, as the game will read them.
void take_slot_files(replay_record &record);
// Writes the recording's slot files into the current folder.
bool write_slot_files(const replay_record &record);

// Plays as usual and records the run into `file`; at the end prints the
// run's summary line. Returns the exit status. The recorder wraps `under`
// (the desktop's back end when null); `second_player`, asked as the run
// ends, gives the recording's byte for who played the duel's second player.
int record_run(const std::string &file, platform_backend *under = nullptr,
               std::function<uint8_t()> second_player = nullptr);

// Plays `file` back: in the window at the normal pace, or (`fast`) headless
// as fast as it goes. Prints the summary line and whether it matched the
// recording (and `check_digest`, when given). Exit status 1 for a bad file
// or a mismatch, 0 when it matched.
int replay_run(const std::string &file, bool fast, const std::string &check_digest);
