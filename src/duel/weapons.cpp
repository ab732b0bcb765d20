#include "duel/weapons.h"

// Not built yet: the shield and laser energy come with the duel.
void duel_energy_tick()
{
}
