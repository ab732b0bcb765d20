#pragma once
// The program as a recorder of the run it plays, or as the replay of one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct replay_record;
struct replay_online;
class platform_backend;
class forwarding_backend;
class recording_backend;
class replaying_backend;

// Puts the first bytes of each slot file of the current folder into the
// recording, as the game will read them.
void take_slot_files(replay_record &record);
// Writes the recording's slot files into the current folder.
bool write_slot_files(const replay_record &record);

// The digest of a file's bytes (veltrano.dat); false when it cannot be read.
bool file_digest(const std::string &path, uint64_t &digest);

// Plays as usual and records the run into `file`: streamed into a temporary
// file beside it, which replaces `file` once the run ended (a killed run
// leaves the temporary file, cut short). At the end prints the run's summary
// line. Returns the exit status. `start_seed` is the run's seed, the one the
// game's dice start from. The recorder wraps `under` (the desktop's back end
// when null); `second_player`, asked as the run ends, gives the recording's
// byte for who played the duel's second player. `before_menu`, when given,
// runs after the title in place of the main menu (the online duel), with
// the recorder and the back end below it, whose calls it may pass on to
// another back end for a while.
int record_run(const std::string &file, uint32_t start_seed, platform_backend *under = nullptr,
               std::function<uint8_t()> second_player = nullptr,
               std::function<void(recording_backend &, forwarding_backend &)> before_menu = nullptr);

// What a replay is asked for.
struct replay_request {
    std::string file;    // the recording
    bool fast = false;   // headless, as fast as it goes (else in the window at the normal pace)
    std::string check;   // the digest the replay must end in ("" for none)
    bool force = false;  // play a recording of another game version or datafile all the same
    // Plays a recording's online duel back after the title, in place of the
    // main menu; returns the digest of each fight's end state.
    std::function<std::vector<uint64_t>(replaying_backend &, const replay_online &)> online_duel;
};

// Plays a recording back. Prints the summary line and whether it matched the
// recording (and the digest checked), and the first second where it went its
// own way. Exit status 1 for a bad file, a mismatch or a recording cut
// short, 128 + the signal when a signal stopped it, 0 when it matched.
int replay_run(const replay_request &request);

// Prints what a recording holds without playing it: the game version, what
// was played, its length, seed and recorded result. Exit status 1 for a bad file.
int replay_info(const std::string &file);
