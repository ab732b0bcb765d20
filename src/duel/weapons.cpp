#include "duel/weapons.h"

std::atomic<int16_t> shield_active[2];
std::atomic<int16_t> shield_energy[2];
std::atomic<int16_t> laser_energy[2];
int16_t laser_direction[2] = {0, 0};

// Not built yet: the shield and laser energy come with the duel weapons.
void duel_energy_tick()
{
}

void request_shield(int)
{
}

void fire_laser(int)
{
}
