#pragma once
// The campaign profile, the duel players' statistics and the five slot files
// slot1.dat .. slot5.dat that carry a profile from one run to the next and
// from the campaign into the duel.
//
// A slot file is 18 bytes, little-endian, in this order: score (4),
// next mission to play (4), firepower (2), defence (2), difficulty (2),
// shield unlocked (2), laser unlocked (2). Nothing else: no header, no check.

#include <cstddef>
#include <cstdint>

// Every slot file is exactly this long.
constexpr int SLOT_FILE_SIZE = 18;
// Slots are numbered 1 to this; any other number names no file.
constexpr int SLOT_COUNT = 5;

struct profile_record {
    int32_t score;            // campaign points, earned in missions and spent in the shop
    int32_t mission;          // mission being played (0 right after a new game); the file holds it plus one
    int16_t firepower;        // energy one of this player's duel hits takes (10 new, +2 a purchase)
    int16_t defence;          // energy this player starts a duel fight with (50 new, +10 a purchase)
    int16_t difficulty;       // 1 "Leicht", 2 "Mittel", 3 "Schwer"
    int16_t shield_unlocked;  // 1 once mission 2 is won: the duel shield is available
    int16_t laser_unlocked;   // 1 once the final boss is beaten: the duel laser is available
};

struct duel_player_record {
    int16_t slot;             // slot picked for this player under "Laden", read by load_duel_player
    int16_t firepower;        // energy one of this player's hits takes from the other
    int16_t defence;          // energy this player starts each fight with
    int16_t shield_unlocked;  // 1: the player has the shield in this duel
    int16_t laser_unlocked;   // 1: the player has the laser in this duel
};

extern profile_record profile;            // the campaign profile in memory; mission 1, all else 0 at start
extern int16_t current_slot;              // slot the campaign plays, 1 to 5; 1 at start
extern duel_player_record duel_player[2]; // [0] the first duel player, [1] the second; all 0 at start

// Reads the file of current_slot into the profile. False when there is no
// file to open (the profile is then untouched). A short file fills only the
// fields it holds whole; bytes after the 18th are never read; values are
// taken as they are.
bool load_profile();

// Writes the profile to the file of current_slot, with the mission plus one
// (the next mission to play); the profile in memory does not change. The new
// bytes go to slotN.dat.tmp first, reach the disk, and only then replace
// slotN.dat, so a failure at any moment leaves the old file or the new one
// whole. A save that cannot be made leaves the old file and says nothing.
void save_profile();

// Removes the file of slot 1 to 5 (a missing file is fine) and always plays
// the slot-delete sound once, whatever the slot number.
void delete_slot(int slot);

// Reads firepower, defence, shield and laser of the slot file named by
// duel_player[player].slot into that record. 0 when read, 1 when the file
// cannot be opened (the record is then untouched). Short files as in
// load_profile.
int load_duel_player(int player);

// Takes firepower, defence, shield and laser from the bytes of a slot file
// into `record`, as load_duel_player takes them from the file: only the first
// 18 bytes, a field only when they hold all of it, values as they are.
void take_duel_stats(const unsigned char *data, size_t length, duel_player_record &record);
