#pragma once
// One frame of a mission: spawning, the scrolling background, drawing,
// presenting, the ship and its shot, the enemies and their shots, and every
// hit. The boss's share of the frame is handed to campaign/boss.h.

#include "campaign/campaign_state.h"

#include <allegro.h>

// A frame's rest after the picture is shown (milliseconds).
constexpr int MISSION_REST_MS = 5;

// Plays one frame. True when the game is over: the lost ship's explosion has
// just shown its last step.
bool mission_frame(campaign_state &state);

// Fills the 320x400 buffer with the mission picture: in its own order, or
// with its two halves swapped.
void fill_mission_background(BITMAP *background, bool halves_swapped);

// Points for shooting an enemy of the kind, and the damage the ship takes
// from an enemy's shot or from touching a seeker or a faller, at the profile's
// difficulty (nothing for a difficulty outside 1 to 3).
int32_t points_for(int32_t kind);
int32_t enemy_shot_damage();
int32_t touch_damage(int32_t kind);
