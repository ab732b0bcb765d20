#pragma once
// One online game over a ready link, at the polls of the rollback back end
// the game runs on. Both machines run the same game: every poll is a frame
// numbered from 0, and a frame's input is the host's input word and the
// joining side's, each in the first player's layout (the pad, L, Delete and
// Right Shift: every player steers with the first player's controls).
//
// Outside a fight (menus, line-up) the frames run in lockstep: a poll waits
// for the other side's input of its frame, and the menus see both players'
// controls together, so either may drive them. In a fight the host's input
// flies the first ship and the joining side's the second (its pad becomes
// Y, X, A, B, its L the R, its weapon keys 1 and 2), and the frames run on a
// guess: this side's own input (held back `input_delay` frames) at once, the
// other's as it last was. When the other's real input of a frame arrives and
// differs from the guess, the fight's state of that frame is put back and the
// frames up to now run again, silently. At most PREDICTION_WINDOW frames run
// ahead of the other's last input; beyond that the poll waits.
//
// A frame that ends a fight is checked (duel_fight_end_check) once the
// other's inputs up to it have arrived: on a wrong guess the fight goes on
// from the frame put back, so both machines end it at the same frame.
//
// Every DIGEST_INTERVAL frames of a fight whose inputs are all confirmed the
// sides exchange a digest of the state there. A difference ends the game on
// both with the frame named: the side that finds it logs its state of that
// frame and sends it to the other, which logs its own and sends it back (it
// finds the difference in what arrived, if not yet by itself); each waits up
// to STATE_WAIT_MS for the other's, logs it as the other side's, and leaves.
//
// The game ends by net_game_over, thrown from a poll or a rest: the other
// side left or went silent for SILENCE_END_MS, the states differed, or this
// side's player held B, X, Y and A in a fight.

#include "net/fight_state.h"
#include "net/link.h"
#include "net/rollback_backend.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Frames a fight may run ahead of the other side's last input.
constexpr uint32_t PREDICTION_WINDOW = 8;
// A fight's frames kept to be put back to: far more than the window, so that a rollback finds its frame.
constexpr uint32_t ROLLBACK_KEPT_FRAMES = 32;
// Confirmed frames between two digests exchanged.
constexpr uint32_t DIGEST_INTERVAL = 16;
// The side that runs two frames or more ahead holds a frame back (shows the
// last one once more) at most once in this many frames, until the two agree.
constexpr uint32_t FRAMES_BETWEEN_HOLDS = 4;
// How long a side whose digests differed waits for the other side's state.
constexpr uint32_t STATE_WAIT_MS = 1000;

// Thrown when the online game ends; `line` says why, for both the screen and the log.
struct net_game_over {
    std::string line;
};

// What a session counted.
struct net_counts {
    uint64_t frames = 0;           // frames played (new ones, not re-runs)
    uint64_t fight_frames = 0;     // of them in fights
    uint64_t rollbacks = 0;        // states put back
    uint64_t frames_rerun = 0;     // frames run again
    int deepest = 0;               // the most frames one rollback went back
    uint64_t waits = 0;            // polls that waited for the other side
    uint64_t holds = 0;            // frames held back a frame's time to let the other side catch up
    uint64_t digests_compared = 0; // digests of both sides compared
};

class net_session {
public:
    net_session(net_link &link, rollback_backend &backend, int input_delay);
    ~net_session();
    net_session(const net_session &) = delete;
    net_session &operator=(const net_session &) = delete;

    // This side's input word at each new frame, in the first player's layout.
    // Null: the person, from the devices of the wrapped back end.
    std::function<uint16_t()> local_source;
    // Called while a poll waits for the other side, with the whole seconds
    // left before the game gives up on it (it has been silent a second or more).
    std::function<void(int seconds_left)> waiting_marker;
    // Called when a wait for the other side is over, before the game goes on.
    std::function<void()> waiting_over;
    // Called at every poll outside a fight, before the game goes on from it.
    std::function<void()> at_lockstep_poll;
    // Called as a fight's frame is kept, and as the game is put back to one,
    // with the frame's place among the kept ones (below ROLLBACK_KEPT_FRAMES):
    // what stands above the game (a recording) goes back with it.
    std::function<void(uint32_t place)> keep_above, restore_above;
    // Keeps the two machines' frame counts together: the one ahead holds a
    // fight's frame back by one now and then (off for headless runs).
    bool pace = true;

    const net_counts &counts() const { return counted; }
    // The frame the next new poll is.
    uint32_t frame() const { return next_frame; }
    // The digest of the state at each fight's end, one per fight (the same on both sides).
    const std::vector<uint64_t> &fight_end_digests() const { return ends; }

    // The duel's end check (duel_fight_end_check calls it).
    bool fight_end_stands();

private:
    struct point {
        fight_state game;
        rollback_backend_state backend;
        uint64_t digest = 0;       // of the state at this poll
        uint16_t remote_used = 0;  // the other side's input the frame ran with
    };
    void at_poll();
    void new_poll(uint32_t frame);
    void keep(uint32_t frame);
    void roll_back(uint32_t to, uint32_t until);
    uint16_t person_input();
    // Leaves the game when `input` holds B, X, Y and A in a fight.
    void leave_on_chord(unsigned input);
    void take_local_input(uint32_t frame);
    uint16_t remote_guess(uint32_t frame) const;
    input_word word(uint32_t frame, uint16_t remote) const;
    // The first frame of the fight whose guess the arrived inputs prove wrong, or none (false).
    bool first_wrong_guess(uint32_t before, uint32_t &wrong);
    void wait_a_little();
    void keep_alive();
    void check_link();
    void exchange_digests(uint32_t now);
    // The states of `frame` differed: this side's digest and lines and the
    // other's digest go to the log, this side's state to the other, and the
    // other's to the log as it arrives (within STATE_WAIT_MS); then the game ends.
    [[noreturn]] void end_on_difference(uint32_t frame, uint64_t own, uint64_t other,
                                        const std::vector<std::string> &lines);
    void frame_pace(uint32_t frame);
    uint32_t last_hold = 0;        // the frame last held back (+1; 0 for none)

    net_link &link;
    rollback_backend &net;
    int delay;
    std::unique_ptr<point[]> ring;
    uint32_t next_frame = 0;
    bool rerunning = false;
    uint32_t rerun_frame = 0, rerun_until = 0;
    int32_t fight_seen = 0;        // duel_fights_started at the fight going on
    uint32_t fight_first = 0;      // its first frame
    uint32_t verified = 0;         // the fight's frames below this ran with the other's real input
    uint32_t digest_next = 0;      // the next frame whose digest may be sent
    struct digest_sent {
        uint64_t digest = 0;              // of the state at the frame
        std::vector<std::string> lines;   // that state in lines, for the logs if the other's differs
    };
    std::map<uint32_t, digest_sent> mine;   // this side's digests not yet compared
    std::map<uint32_t, uint64_t> theirs;    // the other side's
    uint32_t last_send = 0;        // when inputs last went out (link's clock)
    net_counts counted;
    std::vector<uint64_t> ends;
};
