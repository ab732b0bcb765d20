#pragma once
// The duel match: fights until one player has won five.

#include <cstdint>

extern int32_t wins[2];     // fights won in this match by the first and the second player

// Runs fights on the arena until one player has five wins; then the main menu follows.
void run_duel_match(int16_t arena);
