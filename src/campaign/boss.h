#pragma once
// The final boss of mission 4: its share of the mission frame. Each step is
// called by mission_frame only while boss_active is set.

#include "campaign/campaign_state.h"

#include <cstdint>

// Mission 4 begins: the boss at (145, -100) with its strength by the difficulty,
// its fan shots parked below the play area.
void boss_start(campaign_state &state, int difficulty);
// The points the destroyed boss brings at a difficulty (none for a number outside 1 to 3).
int32_t boss_points_for(int difficulty);
// Drawn after the scrolled background, before the ship's health bar: the
// strength bar in the top left corner.
void boss_draw_strength_bar(const campaign_state &state);
// Drawn after the enemies and their shots, before the ship's shot and the
// ship: the boss, and its bomb or fan shots.
void boss_draw(const campaign_state &state);
// After the frame has been shown and the rest, with the enemies and the ship
// and before the ship's shot: the bomb or fan shots are wiped.
void boss_erase(const campaign_state &state);
// From the ship's shot's move, after the enemies: called only when the shot
// took part in this frame's test (in flight, or having just left the top)
// and no enemy took it; tests it against the boss.
void boss_take_hits(campaign_state &state);
// Right after the ship's shot has moved, before the enemy shots are tested
// against the ship: the fan shots against the ship.
void boss_fan_hits_ship(campaign_state &state);
// After the enemies' moves, before the contact test: the boss sweeps, comes
// down and attacks.
void boss_move_and_attack(campaign_state &state);
