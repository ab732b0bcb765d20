#pragma once
// The duel's shield and laser and the energy that charges them.
//
// The energy tick runs on the library's timer thread while the fight runs on
// the main thread. The three arrays it shares with the fight are atomic 16-bit
// words read and written whole with plain loads and stores (no read-modify-write
// as one operation), so a store of the fight that falls inside the tick's
// read-modify-write of the same value wins, as on the handheld.

#include <atomic>
#include <cstdint>

extern std::atomic<int16_t> shield_active[2];  // 1 while that player's shield is on; shared with the tick
extern std::atomic<int16_t> shield_energy[2];  // shield charge 0..16, 16 is ready; shared with the tick
extern std::atomic<int16_t> laser_energy[2];   // laser charge 0..16, 16 is ready; shared with the tick
extern int16_t laser_direction[2];             // facing of the beam being fired this frame, 0 once it stopped

// The most a weapon charges to; more than this minus one is ready.
constexpr int16_t FULL_ENERGY = 16;

// Called once a second by the timer while a duel runs: charges the weapons.
void duel_energy_tick();
// The shield key of that player (0 first, 1 second): switches the shield on when it is charged.
void request_shield(int player);
// The laser key of that player: fires the beam when it is charged.
void fire_laser(int player);
