#pragma once
// The duel match: fights until one player has won five (the wins are
// duel.wins, duel/state.h).

#include <cstdint>

// Runs fights on the arena until one player has five wins; then the main menu follows.
void run_duel_match(int16_t arena);
