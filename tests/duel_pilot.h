#pragma once
// A small pilot per duel ship, flying from the fight's own state: it lines up
// with the other ship on a row or a column, turns to it and fires; when a wall
// holds it, it wanders off in a direction of its own for a while. With
// weapons it raises the shield when a shot comes near and fires the laser
// when lined up.

#include "platform/headless.h"

#include <allegro.h>

// The controls of both players for the pad: the first steers with the pad
// and fires with L, the second steers with Y, X, A, B and fires with R.
constexpr unsigned DUEL_UP[2] = {PAD_UP, BTN_Y}, DUEL_DOWN[2] = {PAD_DOWN, BTN_X},
                   DUEL_LEFT[2] = {PAD_LEFT, BTN_A}, DUEL_RIGHT[2] = {PAD_RIGHT, BTN_B},
                   DUEL_FIRE[2] = {BTN_L, BTN_R};
// The weapon keys of both players.
constexpr int DUEL_LASER_KEYS[2] = {KEY_RSHIFT, KEY_2}, DUEL_SHIELD_KEYS[2] = {KEY_DEL, KEY_1};

class duel_pilot {
public:
    duel_pilot(unsigned seed, bool weapons) : random(seed), hold_fire_until_charged(weapons) {}

    // The controls of player p (0 or 1) for this frame, and whether it holds its shield and laser keys.
    unsigned controls(int p, bool &shield, bool &laser);

private:
    unsigned next();
    unsigned random;
    bool hold_fire_until_charged;
    int last_x = 0, last_y = 0, still = 0, wander = 0;
    unsigned wander_dir[2] = {0, 0};
};
