#pragma once
// When the enemies of missions 1 to 3 enter: four spawn tables, one per enemy
// kind, each entry the mission frame (`tick`) at which one enemy of that kind
// enters, or 0 for none. The campaign clears them before every mission and
// fills them with that mission's schedule; mission 4 leaves them clear.

#include "campaign/campaign_state.h"

#include <cstdint>

// Entries 0 to 200 per table; entry 0 is never filled.
constexpr int SPAWN_TABLE_SIZE = 201;

extern int32_t seeker_spawns[SPAWN_TABLE_SIZE];   // ticks at which a seeker enters, 0 for none
extern int32_t sweeper_spawns[SPAWN_TABLE_SIZE];  // ticks at which a sweeper enters, 0 for none
extern int32_t tracker_spawns[SPAWN_TABLE_SIZE];  // ticks at which a tracker enters, 0 for none
extern int32_t faller_spawns[SPAWN_TABLE_SIZE];   // ticks at which a faller enters, 0 for none

// Every entry of all four tables back to 0.
void clear_spawn_tables();
// Write a mission's schedule into the tables. Only the entries the schedule
// lists are written: the tables must have been cleared just before.
void fill_spawn_tables_1();
void fill_spawn_tables_2();
void fill_spawn_tables_3();

// Calls spawn(kind) once for every entry equal to tick: entry by entry from 0
// to 200, and at each entry the seeker, sweeper, tracker and faller tables in
// that order. Entries that share a tick enter in this order.
template <typename Spawn> void for_each_spawn_at(int32_t tick, Spawn &&spawn)
{
    for (int entry = 0; entry < SPAWN_TABLE_SIZE; entry++) {
        if (seeker_spawns[entry] == tick)
            spawn(ENEMY_SEEKER);
        if (sweeper_spawns[entry] == tick)
            spawn(ENEMY_SWEEPER);
        if (tracker_spawns[entry] == tick)
            spawn(ENEMY_TRACKER);
        if (faller_spawns[entry] == tick)
            spawn(ENEMY_FALLER);
    }
}
