#pragma once
// The duel's shield and laser and the energy that charges them. Their state
// is the duel's record (duel/state.h): the energy tick runs on the library's
// timer thread and shares shield_active, shield_energy and laser_energy with
// the fight as tick words.

#include <cstdint>

// The most a weapon charges to; more than this minus one is ready.
constexpr int16_t FULL_ENERGY = 16;

// Called once a second by the timer while a duel runs: charges the weapons.
void duel_energy_tick();
// The shield key of that player (0 first, 1 second): switches the shield on when it is charged.
void request_shield(int player);
// The laser key of that player: fires the beam when it is charged.
void fire_laser(int player);
