#include "duel_pilot.h"

#include "duel/ships.h"
#include "duel/state.h"
#include "duel/weapons.h"

#include <cstdlib>

unsigned duel_pilot::controls(int p, bool &shield, bool &laser)
{
    const duel_ship &me = duel.ships[p], &other = duel.ships[1 - p];
    const int dx = other.x - me.x, dy = other.y - me.y;
    shield = laser = false;
    if (me.x == last_x && me.y == last_y)
        still++;
    else
        still = 0;
    last_x = me.x;
    last_y = me.y;
    if (wander > 0) {
        wander--;
        return wander_dir[p];
    }
    if (still > 12) {
        still = 0;
        wander = 20 + static_cast<int>(next() % 40);
        const unsigned dirs[4] = {DUEL_UP[p], DUEL_DOWN[p], DUEL_LEFT[p], DUEL_RIGHT[p]};
        wander_dir[p] = dirs[next() % 4];
        return wander_dir[p];
    }
    int facing = 0;
    if (std::abs(dx) <= 4)
        facing = dy < 0 ? FACING_UP : FACING_DOWN;
    else if (std::abs(dy) <= 4)
        facing = dx < 0 ? FACING_LEFT : FACING_RIGHT;
    // A shot of the other's near, or the other lined up: the shield, when it is charged.
    const int sx = other.shot_x - me.x, sy = other.shot_y - me.y;
    const bool shot_near = other.shot_direction && std::abs(sx) < 40 && std::abs(sy) < 40;
    shield = (shot_near || facing) && duel.shield_energy[p].get() >= FULL_ENERGY;
    if (facing && me.facing == facing) {
        laser = duel.laser_energy[p].get() >= FULL_ENERGY;
        // With weapons the first shot waits for the laser: the fight lasts until both are charged.
        if (hold_fire_until_charged && duel.laser_energy[p].get() < FULL_ENERGY)
            return 0u;
        return me.shot_direction ? 0u : DUEL_FIRE[p];
    }
    if (facing)
        return facing == FACING_UP     ? DUEL_UP[p]
               : facing == FACING_DOWN ? DUEL_DOWN[p]
               : facing == FACING_LEFT ? DUEL_LEFT[p]
                                       : DUEL_RIGHT[p];
    // Line up along the nearer way.
    if (std::abs(dx) < std::abs(dy))
        return dx < 0 ? DUEL_LEFT[p] : DUEL_RIGHT[p];
    return dy < 0 ? DUEL_UP[p] : DUEL_DOWN[p];
}

unsigned duel_pilot::next()
{
    random = random * 1103515245u + 12345u;
    return (random >> 16) & 0x7fff;
}
