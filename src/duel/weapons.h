#pragma once
// The duel's shield and laser and the energy that charges them.

// Called once a second by the timer while a duel runs: charges the weapons.
void duel_energy_tick();
