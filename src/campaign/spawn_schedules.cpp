/*
 * Holds the four spawn tables that for_each_spawn_at compares with the current tick, and expands
 * the compact runs of a mission's schedule into them. The three numbered fill functions differ
 * only in the schedule they pick; all go through write_runs, once per table. Clearing has to come
 * first, because filling leaves unlisted entries alone.
 */
#include "campaign/spawn_schedules.h"

#include "campaign/schedules_data.h"

#include <algorithm>

int32_t seeker_spawns[SPAWN_TABLE_SIZE] = {};
int32_t sweeper_spawns[SPAWN_TABLE_SIZE] = {};
int32_t tracker_spawns[SPAWN_TABLE_SIZE] = {};
int32_t faller_spawns[SPAWN_TABLE_SIZE] = {};

void clear_spawn_tables()
{
    for (int32_t *table : {seeker_spawns, sweeper_spawns, tracker_spawns, faller_spawns})
        std::fill(table, table + SPAWN_TABLE_SIZE, 0);
}

// Writes the runs into the table from entry 1 on; a run of tick 0 passes
// over its entries and leaves what they hold.
static void write_runs(int32_t *table, const spawn_runs &list)
{
    // The counter carries on from run to run: a first run of 600 to 1000 by 100 takes entries 1 to
    // 5, and the next starts at 6.
    int entry = 1;
    for (int r = 0; r < list.count; r++) {
        const spawn_run &run = list.runs[r];
        for (int32_t tick = run.first; tick <= run.last; tick += run.step)
            for (int k = 0; k < run.each && entry < SPAWN_TABLE_SIZE; k++, entry++)
                if (tick != 0)
                    table[entry] = tick;
    }
}

static void fill_spawn_tables(const mission_schedule &schedule)
{
    write_runs(seeker_spawns, schedule.seekers);
    write_runs(sweeper_spawns, schedule.sweepers);
    write_runs(tracker_spawns, schedule.trackers);
    write_runs(faller_spawns, schedule.fallers);
}

void fill_spawn_tables_1()
{
    fill_spawn_tables(MISSION_SCHEDULES[0]);
}

void fill_spawn_tables_2()
{
    fill_spawn_tables(MISSION_SCHEDULES[1]);
}

void fill_spawn_tables_3()
{
    fill_spawn_tables(MISSION_SCHEDULES[2]);
}
