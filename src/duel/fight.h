#pragma once
// One fight of the duel: two ships on one arena, walls read back from the
// presented screen, one shot each, hits by firepower against health.

#include "duel/ships.h"

#include <cstdint>

enum fight_result {
    FIGHT_ON = 0,                // the fight goes on (a frame's result only)
    FIGHT_FIRST_DESTROYED = 1,   // the first player's ship was destroyed
    FIGHT_SECOND_DESTROYED = 2,  // the second player's ship was destroyed
    FIGHT_BOTH_DESTROYED = 3,    // both ships in the same frame
    FIGHT_QUIT = 4,              // B, X, Y and A were held together
};

extern bool duel_fight_running;      // a fight is set up and its frames run, until it returns
extern int32_t duel_fights_started;  // fights set up since the program started
// A network game's word on a frame that ended the fight: true when the end
// stands; false when that frame was played on a guess of the other player's
// input that proved wrong, and the fight goes on from a frame put back. Null
// in a local game, where every end stands.
extern bool (*duel_fight_end_check)();

// Sets a fight up on arena 1..3: the energy tick, fresh ships and weapons,
// the arena drawn and shown, the duel music.
void start_duel_fight(int16_t arena);
// One frame of the fight: FIGHT_ON, or how it ended.
fight_result duel_fight_frame();
// A whole fight: set-up, then frames until a ship is destroyed or the players quit.
fight_result run_duel_fight(int16_t arena);
