#pragma once
// The state of a duel fight, everything its frames read and write, taken and
// put back whole: what a rollback restores before it runs frames again.
//
// A fight frame (duel_fight_frame and what it calls: the status panels, the
// ships, their shots, the shield request and the laser, the hit tests, the
// wrap-around, present_frame) and the energy tick read and write:
//   - the game's fields, as the duel describes them (for_each_fight_field in
//     duel/state.h): both ships, every field (the engine flags carry over
//     between fights); the shields, the lasers and their energy; the duel
//     players (read: firepower, defence, what is unlocked); the match's wins
//     (read by nothing in a frame, kept so a whole match's state is in one
//     place); present_frame's palette cycling (off in the duel, but
//     present_frame would count and step it) and the palette it edits;
//   - the back buffer, and the presented screen the walls are read back from.
// The fight draws no random number. joy[0] is written by the poll before a
// frame reads it, so it is input, not state. What the back end keeps (the
// game's clock and the energy tick's timing, the looping sounds) is
// rollback_backend's part of a rollback, taken beside this.

#include "duel/state.h"
#include "platform/platform.h"

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The back buffer and the handheld screen, in pixels.
constexpr int FIGHT_BUFFER_W = 320;
constexpr int FIGHT_BUFFER_H = 200;

struct fight_state {
    fight_snapshot game;                                          // the game's fields
    uint8_t back_buffer[FIGHT_BUFFER_H][FIGHT_BUFFER_W];          // back_buffer's pixels
    uint8_t screen[HANDHELD_SCREEN_H][HANDHELD_SCREEN_W];         // the presented screen's pixels
};

// Takes the fight's state now. False when the back buffer or the screen is
// not the 8-bit memory bitmap of its size that the game draws on.
bool save_fight_state(fight_state &state);
// Puts a state taken earlier back (the hardware palette is not set here).
void restore_fight_state(const fight_state &state);

// A digest of the fight's state as it stands, read from the game itself (not
// from a fight_state), so that a rollback that left something behind shows.
// One value per part, so that a difference can be named.
struct fight_digest {
    uint64_t ships = 0;     // both ships
    uint64_t weapons = 0;   // shields, lasers and their energy
    uint64_t match = 0;     // duel players, wins, the palette and its cycling
    uint64_t buffer = 0;    // the back buffer
    uint64_t screen = 0;    // the presented screen

    // All parts in one value.
    uint64_t whole() const;
    // The names of the parts that differ, e.g. "weapons, screen"; empty when none.
    std::string differing(const fight_digest &other) const;
};
bool operator==(const fight_digest &a, const fight_digest &b);
inline bool operator!=(const fight_digest &a, const fight_digest &b) { return !(a == b); }

fight_digest digest_fight();

// The digest's mixing, for the parts the back end adds: 64-bit values fed one
// by one, and bytes (little-endian words).
class state_hash {
public:
    void add(uint64_t value);
    // Whole 64-byte blocks go to eight lanes side by side (a screen is 77 kB),
    // each step a multiplication by an odd number, which can be undone: one
    // word otherwise always makes another digest. What is left goes through add.
    void add_bytes(const uint8_t *bytes, size_t length);
    uint64_t value() const;

private:
    static constexpr uint64_t LANE_FACTOR = 0xff51afd7ed558ccdull;
    uint64_t hash = 0x243f6a8885a308d3ull;                   // the values, one after another
    uint64_t lanes[8] = {1, 2, 3, 4, 5, 6, 7, 8};            // the bytes' blocks
};
