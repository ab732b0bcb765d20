#include "duel/weapons.h"

#include "duel/ships.h"
#include "duel/state.h"
#include "platform/input_word.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

namespace {

// A shield that is on drains 3 a second.
constexpr int16_t SHIELD_DRAIN = 3;

// One more unit of charge, held at full. A plain load and store: a store of
// the fight between them wins.
void charge(tick_word &energy)
{
    int16_t now = energy.get();
    energy.set(now < FULL_ENERGY ? static_cast<int16_t>(now + 1) : FULL_ENERGY);
}

// Where the beam of one direction starts, what it tests and where it is drawn.
struct beam_geometry {
    int start_dx, start_dy;          // start point relative to the ship
    int muzzle_x, muzzle_y;          // muzzle area relative to the ship
    int muzzle_w, muzzle_h;
    int stop_dx, stop_dy;            // the moved coordinate when the muzzle is blocked, relative to the ship
    int head, head_dx, head_dy;      // head sprite and its place relative to the start point
    int head_w, head_h;
    int step_x, step_y;              // the beam's step
};

// Indexed by facing: 1 up, 2 down, 3 left, 4 right.
const beam_geometry BEAMS[5] = {
    {},
    {5, -4, 5, -4, 6, 4, 0, -1, SPR_LASER_HEAD_UP, 0, 1, 5, 3, 0, -1},
    {5, 18, 5, 15, 6, 4, 0, 15, SPR_LASER_HEAD_DOWN, 0, -3, 5, 3, 0, 1},
    {-3, 5, -3, 5, 4, 6, 0, 0, SPR_LASER_HEAD_LEFT, 0, 0, 3, 5, -1, 0},
    {18, 5, 15, 5, 4, 6, 15, 0, SPR_LASER_HEAD_RIGHT, -3, 0, 3, 5, 1, 0},
};

bool vertical(int direction)
{
    return direction == FACING_UP || direction == FACING_DOWN;
}

bool muzzle_blocked(const duel_ship &ship, const beam_geometry &g)
{
    for (int j = 0; j < g.muzzle_h; j++)
        for (int i = 0; i < g.muzzle_w; i++)
            if (wall_at(ship.x + g.muzzle_x + i, ship.y + g.muzzle_y + j))
                return true;
    return false;
}

// The six pixels across the beam's path at (lx, ly).
bool step_blocked(int direction, int lx, int ly)
{
    for (int i = 0; i <= 5; i++)
        if (vertical(direction) ? wall_at(lx + i, ly) : wall_at(lx, ly + i))
            return true;
    return false;
}

// The window around the target that a beam position reaches.
bool in_target_window(int direction, int lx, int ly, const duel_ship &other)
{
    if (vertical(direction))
        return lx >= other.x - 4 && lx <= other.x + 15 && ly >= other.y && ly <= other.y + 15;
    return lx >= other.x && lx <= other.x + 15 && ly >= other.y - 4 && ly <= other.y + 15;
}

// The pieces of the beam from next to its end back to the ship. The left
// beam's range runs through the ship to x + 16, as the handheld erased it.
void erase_beam(int direction, int lx, int ly, const duel_ship &ship)
{
    const beam_geometry &g = BEAMS[direction];
    // Back towards the ship, from the piece before the end to the range's last row or column.
    const int back = -(g.step_x + g.step_y);
    const int ERASE_TO[5] = {0, ship.y + 1, ship.y + 15, ship.x + 16, ship.x + 15};
    const int end = ERASE_TO[direction];
    for (int at = (vertical(direction) ? ly : lx) + back; back > 0 ? at <= end : at >= end; at += back) {
        if (vertical(direction))
            blit(blank_15x15, back_buffer, 0, 0, lx, at, 5, 1);
        else
            blit(blank_15x15, back_buffer, 0, 0, at, ly, 1, 5);
    }
}

} // namespace

void duel_energy_tick()
{
    for (int p = 0; p < 2; p++) {
        if (duel_player[p].shield_unlocked) {
            if (duel.shield_active[p].get()) {
                const int16_t left = static_cast<int16_t>(duel.shield_energy[p].get() - SHIELD_DRAIN);
                if (left <= 0) {
                    duel.shield_energy[p].set(0);
                    duel.shield_active[p].set(0);
                } else {
                    duel.shield_energy[p].set(left);
                }
            } else {
                charge(duel.shield_energy[p]);
            }
        }
        if (duel_player[p].laser_unlocked)
            charge(duel.laser_energy[p]);
    }
}

void request_shield(int player)
{
    if (sys_key_down(duel_key(seat_controls(player).shield)) && duel.shield_active[player].get() == 0 &&
        duel.shield_energy[player].get() > FULL_ENERGY - 1)
        duel.shield_active[player].set(1);
}

void fire_laser(int player)
{
    if (!sys_key_down(duel_key(seat_controls(player).laser)) || duel.laser_energy[player].get() <= FULL_ENERGY - 1)
        return;
    const duel_ship &ship = duel.ships[player];
    duel_ship &other = duel.ships[1 - player];
    const int direction = ship.facing;
    const beam_geometry &g = BEAMS[direction];
    duel.laser_direction[player] = static_cast<int16_t>(direction);
    sys_play_sample(duel_sample(SND_LASER), 255);

    int lx = ship.x + g.start_dx, ly = ship.y + g.start_dy;
    if (muzzle_blocked(ship, g)) {
        duel.laser_direction[player] = 0;
        if (vertical(direction))
            ly = ship.y + g.stop_dy;
        else
            lx = ship.x + g.stop_dx;
    } else {
        blit(duel_picture(g.head), back_buffer, 0, 0, lx + g.head_dx, ly + g.head_dy, g.head_w, g.head_h);
    }

    BITMAP *piece = duel_picture(vertical(direction) ? SPR_LASER_BEAM_V : SPR_LASER_BEAM_H);
    while (duel.laser_direction[player] != 0) {
        if (step_blocked(direction, lx, ly) || lx > 319 || lx < 1 || ly > 199 || ly < 1)
            duel.laser_direction[player] = 0;
        // The beam goes through the target: it is destroyed whatever its shield.
        if (in_target_window(direction, lx, ly, other)) {
            other.health = 0;
            other.destroyed = 1;
        }
        if (duel.laser_direction[player] != 0) {
            blit(piece, back_buffer, 0, 0, lx, ly, piece->w, piece->h);
            lx += g.step_x;
            ly += g.step_y;
        }
    }
    duel.laser_energy[player].set(0);
    present_frame();
    sys_rest(100);
    erase_beam(direction, lx, ly, ship);
}
