#pragma once
// A ship of the duel and the arena it flies in, as the fight and the weapons
// both read them (the two ships in play are duel.ships, duel/state.h).

#include <cstdint>

// What the arena pictures draw their walls in; anything of this colour on the screen is solid.
constexpr int WALL_COLOUR = 7;

enum ship_facing { FACING_UP = 1, FACING_DOWN = 2, FACING_LEFT = 3, FACING_RIGHT = 4 };

struct duel_ship {
    int32_t x, y;              // top-left corner of the 15x15 ship in the back buffer
    int32_t facing;            // ship_facing
    int32_t moving;            // 1: a direction control of this player was held at the last poll
    int32_t engine_sound_on;   // 1: this ship started the engine sample and has not stopped it since
    int32_t health;            // hit points; the player's defence at the start of a fight
    int32_t shot_direction;    // 0: no shot in flight, else the facing it was fired with
    int32_t shot_x, shot_y;    // top-left corner of the 3x3 shot
    int32_t destroyed;         // 1 once health fell below 1 or a laser reached the ship
};

// True when the presented screen shows a wall at back-buffer pixel (x, y).
bool wall_at(int x, int y);

// The datafile's picture or sample at that index.
struct BITMAP;
struct SAMPLE;
BITMAP *duel_picture(int index);
SAMPLE *duel_sample(int index);
