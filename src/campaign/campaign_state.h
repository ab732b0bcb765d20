#pragma once
// Everything a campaign run keeps outside the profile: the mission's frame
// counter, the ship, its shot, the enemies, the explosion, the scrolling
// background and the final boss. One record lives for one run of the campaign.

#include <allegro.h>

#include <cstdint>

// At most this many enemies are alive at once; a further one overwrites the last place.
constexpr int MAX_ENEMIES = 20;
// The boss sends this many shots out in a fan.
constexpr int BOSS_FAN_SHOTS = 5;

// The four enemy kinds, as stored in the enemy list.
enum enemy_kind : int32_t {
    ENEMY_SEEKER = 1,   // enters at the top, homes on the ship and rams it
    ENEMY_SWEEPER = 2,  // enters at the left, sweeps left and right and fires
    ENEMY_TRACKER = 3,  // enters at the right, follows the ship's x and fires
    ENEMY_FALLER = 4,   // enters at the top and falls straight down
};

// What the boss is doing, as stored in boss_state: an attack goes from the
// bomb through the burst and the fan's spread and fall back to idle.
enum boss_phase : int16_t {
    BOSS_IDLE = 0,           // it sweeps; once down, a bomb may drop at any frame
    BOSS_BOMB_FALLING = 1,   // the bomb falls below the boss
    BOSS_BURST = 2,          // the bomb bursts: the fan shots gather where it is
    BOSS_FAN_SPREADING = 3,  // the fan shots spread sideways
    BOSS_FAN_FALLING = 4,    // the fan shots fall
};

struct enemy {
    int32_t kind;            // one of enemy_kind
    int32_t x, y;            // top left corner of the 15x15 sprite
    int32_t shot_x, shot_y;  // top left corner of its one 3x3 shot (sweepers and trackers)
    bool moving_left;        // a sweeper's direction
};

struct campaign_state {
    BITMAP *background;          // 320x400, the mission picture, its halves swapped on every other refill
    int32_t tick;                // frame of the mission, from 1; compared with the spawn tables
    int32_t health;              // the ship's health, 50 at the start of every mission
    int32_t ship_x;              // the ship's left edge, 0 to 305
    int32_t ship_y;              // the ship's top edge, always 180
    bool ship_destroyed;         // the ship has been lost; stays so for the rest of the run
    int32_t enemy_count;         // live enemies, in places 1 to enemy_count
    enemy enemies[MAX_ENEMIES];  // place n is enemies[n - 1], in the order they entered
    bool shot_active;            // the ship's one shot is in flight
    int32_t shot_x, shot_y;      // the shot's top left corner
    int32_t explosion_frame;     // 0 none, else the step 1 to 35 of the one explosion
    int32_t explosion_x, explosion_y; // where the explosion is drawn
    int32_t scroll_row;          // row of background shown at the top of the play area, 1 to 200
    bool scroll_flipped;         // the next refill swaps the picture's halves
    bool half_step;              // toggles every frame; the background, sweepers and trackers move on one of two
    bool boss_active;            // the final boss is in play
    int32_t boss_x, boss_y;      // top left corner of the 29x31 boss
    int32_t boss_hp;             // the boss's strength, 10 less a hit
    int16_t boss_state;          // one of boss_phase
    bool boss_moving_left;       // the boss's sideways direction
    int32_t bomb_x, bomb_y;      // top left corner of the 10x10 bomb
    int32_t fan_x[BOSS_FAN_SHOTS], fan_y[BOSS_FAN_SHOTS]; // top left corners of the 5x5 fan shots, 0 leftmost
};
