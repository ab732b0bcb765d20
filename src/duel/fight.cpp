#include "duel/fight.h"

#include "duel/state.h"
#include "duel/weapons.h"
#include "platform/input_word.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

#include <cstdlib>

namespace {

// The controls of one player at the last poll.
struct ship_controls {
    bool up, down, left, right, fire;
};

// The first player steers with the pad and fires with L; the second steers
// with the face buttons (Y up, X down, A left, B right) and fires with R.
ship_controls controls_of(int player)
{
    const input_word held = input_word::of_joystick(joy[0]);
    const seat_layout &c = seat_controls(player);
    return {held.holds(c.up), held.holds(c.down), held.holds(c.left), held.holds(c.right), held.holds(c.fire)};
}

// Ship sprites of (player, shield, engine); the facing picks one of the four
// that follow in the order left, right, down, up.
const int SHIP_SPRITES[2][2][2] = {
    {{SPR_SHIP1_IDLE_LEFT, SPR_SHIP1_MOVE_LEFT}, {SPR_SHIP1_SHIELD_IDLE_LEFT, SPR_SHIP1_SHIELD_MOVE_LEFT}},
    {{SPR_SHIP2_IDLE_LEFT, SPR_SHIP2_MOVE_LEFT}, {SPR_SHIP2_SHIELD_IDLE_LEFT, SPR_SHIP2_SHIELD_MOVE_LEFT}},
};
// Offset of each facing (1 up .. 4 right) within those four.
const int FACING_OFFSET[5] = {0, 3, 2, 0, 1};

const int PANEL_X[2] = {20, 275};
const int PANEL_Y[2] = {15, 165};
const int SHOT_SPRITES[2] = {SPR_PLAYER_SHOT, SPR_PLAYER2_SHOT};

void blit_bar(int sprite, int x, int y, int width)
{
    if (width > 0)
        blit(duel_picture(sprite), back_buffer, 0, 0, x, y, width, 3);
}

void charge_bar(int energy, int x, int y)
{
    if (energy < FULL_ENERGY)
        blit_bar(SPR_BAR_CHARGING, x, y, energy);
    else
        blit_bar(SPR_BAR_CHARGED, x, y, FULL_ENERGY);
}

void draw_status_panel(int player)
{
    const int px = PANEL_X[player], py = PANEL_Y[player];
    blit(blank_32x30, back_buffer, 0, 0, px, py, 32, 30);
    blit_bar(SPR_BAR_FIREPOWER, px, py, duel_player[player].firepower / 2);
    blit_bar(SPR_BAR_HEALTH, px, py + 5, duel.ships[player].health / 5);
    charge_bar(duel.shield_energy[player].get(), px, py + 10);
    charge_bar(duel.laser_energy[player].get(), px, py + 15);
}

// Both ships share the one looping engine sample: whichever stops, stops it.
void engine_sound(duel_ship &ship)
{
    SAMPLE *engine = duel_sample(SND_GAME_LOOP);
    if (ship.moving && !ship.engine_sound_on) {
        sys_play_sample(engine, 255, true);
        ship.engine_sound_on = 1;
    }
    if (!ship.moving) {
        if (ship.engine_sound_on)
            sys_stop_sample(engine);
        ship.engine_sound_on = 0;
    }
}

void draw_ship(int player)
{
    duel_ship &ship = duel.ships[player];
    engine_sound(ship);
    int sprite = SHIP_SPRITES[player][duel.shield_active[player].get() != 0][ship.moving != 0] +
                 FACING_OFFSET[ship.facing];
    masked_blit(duel_picture(sprite), back_buffer, 0, 0, ship.x, ship.y, 15, 15);
}

void draw_shot(int player)
{
    const duel_ship &ship = duel.ships[player];
    if (ship.shot_direction)
        blit(duel_picture(SHOT_SPRITES[player]), back_buffer, 0, 0, ship.shot_x, ship.shot_y, 3, 3);
}

void erase_ship_and_shot(const duel_ship &ship)
{
    blit(blank_15x15, back_buffer, 0, 0, ship.x, ship.y, 15, 15);
    if (ship.shot_direction)
        blit(blank_3x3, back_buffer, 0, 0, ship.shot_x, ship.shot_y, 3, 3);
}

// The 16 pixels just beyond the ship's edge on its `facing` side, a row from
// its left edge on (up, down) or a column from its top edge on (left, right):
// each wall pixel among them adds `push` to `coordinate` (the ship's own x or
// y), one pixel back, and the next pixel is read from where the ship is then.
void push_back_from_walls(int32_t &coordinate, int push, const duel_ship &ship, int facing)
{
    for (int i = 0; i < 16; i++) {
        bool wall = false;
        switch (facing) {
        case FACING_UP: wall = wall_at(ship.x + i, ship.y - 1); break;
        case FACING_DOWN: wall = wall_at(ship.x + i, ship.y + 15); break;
        case FACING_LEFT: wall = wall_at(ship.x - 1, ship.y + i); break;
        case FACING_RIGHT: wall = wall_at(ship.x + 15, ship.y + i); break;
        }
        if (wall)
            coordinate += push;
    }
}

// One pixel in one direction, refused when it would bring the ship within 15
// pixels of the other ship along that direction, else pushed back by walls.
void move_ship(duel_ship &ship, const duel_ship &other, int facing)
{
    int32_t &coordinate = facing == FACING_UP || facing == FACING_DOWN ? ship.y : ship.x;
    const int step = facing == FACING_UP || facing == FACING_LEFT ? -1 : 1;
    coordinate += step;
    bool refused = false;
    switch (facing) {
    case FACING_UP: refused = std::abs(other.x - ship.x) <= 15 && ship.y - other.y >= 1 && ship.y - other.y <= 15; break;
    case FACING_DOWN: refused = std::abs(other.x - ship.x) <= 15 && other.y - ship.y >= 1 && other.y - ship.y <= 15; break;
    case FACING_LEFT: refused = std::abs(other.y - ship.y) <= 15 && ship.x - other.x >= 1 && ship.x - other.x <= 15; break;
    case FACING_RIGHT: refused = std::abs(other.y - ship.y) <= 15 && other.x - ship.x >= 1 && other.x - ship.x <= 15; break;
    }
    if (refused)
        coordinate -= step;
    else
        push_back_from_walls(coordinate, -step, ship, facing);
    ship.facing = facing;
}

void fire_shot(duel_ship &ship)
{
    sys_play_sample(duel_sample(SND_SHOT), 220);
    ship.shot_direction = ship.facing;
    switch (ship.facing) {
    case FACING_UP: ship.shot_x = ship.x + 6; ship.shot_y = ship.y - 3; break;
    case FACING_DOWN: ship.shot_x = ship.x + 6; ship.shot_y = ship.y + 15; break;
    case FACING_LEFT: ship.shot_x = ship.x - 3; ship.shot_y = ship.y + 6; break;
    case FACING_RIGHT: ship.shot_x = ship.x + 15; ship.shot_y = ship.y + 6; break;
    }
}

// Three pixels on; a wall anywhere under the 3x3 shot at its new place ends it.
void advance_shot(duel_ship &ship)
{
    switch (ship.shot_direction) {
    case FACING_UP: ship.shot_y -= 3; break;
    case FACING_DOWN: ship.shot_y += 3; break;
    case FACING_LEFT: ship.shot_x -= 3; break;
    case FACING_RIGHT: ship.shot_x += 3; break;
    default: return;
    }
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            if (wall_at(ship.shot_x + i, ship.shot_y + j))
                ship.shot_direction = 0;
}

// Movement, fire, the shield request and the shot of one player.
void steer_ship(int player)
{
    duel_ship &ship = duel.ships[player];
    const duel_ship &other = duel.ships[1 - player];
    const ship_controls c = controls_of(player);
    if (c.up)
        move_ship(ship, other, FACING_UP);
    if (c.down)
        move_ship(ship, other, FACING_DOWN);
    if (c.left)
        move_ship(ship, other, FACING_LEFT);
    if (c.right)
        move_ship(ship, other, FACING_RIGHT);
    if (c.fire && ship.shot_direction == 0)
        fire_shot(ship);
    request_shield(player);
    advance_shot(ship);
}

// The shot of `shooter` against the other ship; a shield takes it without harm.
void hit_test(int shooter)
{
    duel_ship &a = duel.ships[shooter];
    duel_ship &b = duel.ships[1 - shooter];
    if (!a.shot_direction)
        return;
    if (a.shot_x >= b.x - 3 && a.shot_x <= b.x + 16 && a.shot_y >= b.y - 3 && a.shot_y <= b.y + 14) {
        a.shot_direction = 0;
        if (duel.shield_active[1 - shooter].get() == 0) {
            sys_play_sample(duel_sample(SND_HIT), 255);
            b.health -= duel_player[shooter].firepower;
            if (b.health < 1)
                b.destroyed = 1;
        }
    }
}

// Wrap-around, shot bounds and the engine flag of one player.
void after_moves(int player)
{
    duel_ship &ship = duel.ships[player];
    if (ship.x < -5)
        ship.x = 315;
    if (ship.x > 315)
        ship.x = -5;
    if (ship.y < -5)
        ship.y = 195;
    if (ship.y > 195)
        ship.y = -5;
    if (ship.shot_x < -5 || ship.shot_x > 320 || ship.shot_y < -5 || ship.shot_y > 200)
        ship.shot_direction = 0;
    const ship_controls c = controls_of(player);
    ship.moving = c.up || c.down || c.left || c.right;
}

} // namespace

bool duel_fight_running = false;
int32_t duel_fights_started = 0;
bool (*duel_fight_end_check)() = nullptr;

void start_duel_fight(int16_t arena)
{
    duel_fight_running = true;
    duel_fights_started++;
    sys_install_int(duel_energy_tick, 1000);
    for (int p = 0; p < 2; p++) {
        duel.shield_active[p].set(0);
        duel.laser_direction[p] = 0;
        duel.shield_energy[p].set(0);
        duel.laser_energy[p].set(0);
    }
    const int32_t START_X[2] = {20, 290}, START_Y[2] = {20, 170};
    for (int p = 0; p < 2; p++) {
        duel_ship &ship = duel.ships[p];
        ship.health = duel_player[p].defence;
        ship.x = START_X[p];
        ship.y = START_Y[p];
        ship.facing = FACING_UP;
        ship.shot_direction = 0;
        ship.destroyed = 0;
    }
    erase_bitmap(back_buffer);
    blit(duel_picture(BMP_ARENA_1 + arena - 1), back_buffer, 0, 0, 0, 0, 320, 200);
    present_frame();
    sys_play_midi(static_cast<MIDI *>(game_data[MUS_DUEL].dat), true);
}

fight_result duel_fight_frame()
{
    draw_status_panel(0);
    draw_status_panel(1);
    draw_ship(0);
    draw_shot(0);
    draw_shot(1);
    draw_ship(1);
    present_frame();
    sys_rest(10);
    sys_poll_joystick();
    if (input_word::of_joystick(joy[0]).holds(LEAVE_CHORD))
        return FIGHT_QUIT;

    fire_laser(0);
    fire_laser(1);
    erase_ship_and_shot(duel.ships[0]);
    erase_ship_and_shot(duel.ships[1]);
    steer_ship(0);
    steer_ship(1);
    hit_test(0);
    hit_test(1);
    after_moves(0);
    after_moves(1);

    const bool first = duel.ships[0].destroyed, second = duel.ships[1].destroyed;
    if (first && second)
        return FIGHT_BOTH_DESTROYED;
    if (first)
        return FIGHT_FIRST_DESTROYED;
    if (second)
        return FIGHT_SECOND_DESTROYED;
    return FIGHT_ON;
}

fight_result run_duel_fight(int16_t arena)
{
    start_duel_fight(arena);
    for (;;) {
        fight_result result = duel_fight_frame();
        if (result != FIGHT_ON && (!duel_fight_end_check || duel_fight_end_check())) {
            duel_fight_running = false;
            return result;
        }
    }
}
