#pragma once
// The level design of missions 1 to 3 in the notation the designers wrote it
// in: each table is a list of runs, written into the table from entry 1 on.

#include <cstdint>

// The ticks first, first + step, ... up to last, each written `each` times in
// a row. A run of the tick 0 is an entry the schedule leaves alone.
struct spawn_run {
    int32_t first;  // first tick of the run
    int32_t last;   // last tick of the run
    int32_t step;   // distance between two ticks of the run
    int32_t each;   // how often each tick is written in a row
};

// The runs of one table.
struct spawn_runs {
    const spawn_run *runs;  // in table order
    int count;              // number of runs
};

// One mission's schedule, table by table.
struct mission_schedule {
    spawn_runs seekers;   // into seeker_spawns
    spawn_runs sweepers;  // into sweeper_spawns
    spawn_runs trackers;  // into tracker_spawns
    spawn_runs fallers;   // into faller_spawns
};

// The schedules of missions 1, 2 and 3, at index 0, 1 and 2.
extern const mission_schedule MISSION_SCHEDULES[3];
