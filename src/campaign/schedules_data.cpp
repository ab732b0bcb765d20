// The enemy waves of missions 1 to 3. Each line is a run of ticks; the odd
// values that break a pattern are the level design as it was played and
// stay exactly as they are.

#include "campaign/schedules_data.h"

#include <iterator>

namespace {

// first to last step `step`, each tick `each` times in a row
constexpr spawn_run run(int32_t first, int32_t last, int32_t step, int32_t each = 1)
{
    return {first, last, step, each};
}
// one tick, `count` times in a row
constexpr spawn_run times(int32_t tick, int32_t count)
{
    return {tick, tick, 1, count};
}
// one tick, once
constexpr spawn_run at(int32_t tick)
{
    return {tick, tick, 1, 1};
}
// an entry the schedule leaves as it is
constexpr spawn_run EMPTY_ENTRY = {0, 0, 1, 1};

template <int N> constexpr spawn_runs runs(const spawn_run (&list)[N])
{
    return {list, N};
}
constexpr spawn_runs NONE = {nullptr, 0};

// Mission 1: 293 enemies, mostly seekers and fallers; two sweepers at the end.
const spawn_run M1_SEEKERS[] = {
    run(600, 1000, 100), run(1000, 2000, 200), run(2900, 4000, 100),
    run(5050, 6000, 50), run(7100, 9000, 50), run(9600, 10000, 50),
};
const spawn_run M1_SWEEPERS[] = {times(9850, 2)};
const spawn_run M1_FALLERS[] = {
    run(250, 600, 50, 2), run(650, 900, 50), times(1000, 2), run(1050, 1400, 50),
    run(1450, 1700, 50, 2), run(1750, 2050, 100),
    at(2100),                      // before the run that starts at 2010
    run(2010, 2170, 10),
    at(2178),                      // where the run would have had 2180
    run(2190, 2500, 10),
    run(4200, 5000, 50, 3),
    at(5050),                      // then 5000 again: four fallers at 5000, two at 5050
    run(5000, 5600, 50),
    run(5700, 7000, 50),           // no 5650
    run(9050, 9200, 50, 2), at(9500),
};

// Mission 2: 209 enemies; the sweepers come in, the trackers at the very end.
const spawn_run M2_SEEKERS[] = {
    run(200, 2000, 100), run(3000, 4500, 100), run(5200, 7000, 50), run(8300, 8500, 100),
    at(8650), run(8900, 9000, 50), run(9020, 9920, 100), at(9970), at(10000),
};
const spawn_run M2_SWEEPERS[] = {
    at(400), at(600), run(1200, 1600, 200),
    at(2000), at(1950),            // 2000 comes before 1950
    at(4750), run(5000, 6000, 500), run(6300, 6900, 300), at(7000), at(8200),
    EMPTY_ENTRY,                   // entry 17
    at(8400),
    EMPTY_ENTRY,                   // entry 19
    at(8600), run(9030, 9830, 200), at(10000),
};
const spawn_run M2_TRACKERS[] = {run(9700, 9900, 100)};
const spawn_run M2_FALLERS[] = {run(2100, 5000, 50), run(7100, 8200, 100), run(9050, 10000, 50)};

// Mission 3: 256 enemies, every kind from the first waves on.
const spawn_run M3_SEEKERS[] = {
    times(200, 2), run(400, 1400, 200), run(1500, 2600, 100),
    run(2670, 3020, 50), times(3020, 2),  // three seekers at 3020
    run(3320, 4820, 100), run(5620, 6420, 200), run(6670, 8270, 200), run(8320, 8570, 50),
    run(9020, 9970, 50), at(10000),
};
const spawn_run M3_SWEEPERS[] = {
    at(200), at(500), run(1000, 1800, 400), at(2000), run(3000, 3100, 50), run(4000, 4800, 200),
    run(5600, 6500, 450), at(7000), run(8000, 9000, 500), run(9200, 10000, 200),
};
const spawn_run M3_TRACKERS[] = {
    at(230), at(680), at(1330), at(1880), at(2530), at(3080), at(3830), at(4430),
    at(4630), at(5730), at(6130), at(6380), at(7030), at(7980), at(8680), run(9030, 9930, 300),
};
const spawn_run M3_FALLERS[] = {
    run(200, 2000, 50), run(3050, 4950, 100), at(5000), run(5050, 5500, 50, 3),
    run(7000, 8500, 100), run(9050, 10000, 50),
};

} // namespace

const mission_schedule MISSION_SCHEDULES[3] = {
    {runs(M1_SEEKERS), runs(M1_SWEEPERS), NONE, runs(M1_FALLERS)},
    {runs(M2_SEEKERS), runs(M2_SWEEPERS), runs(M2_TRACKERS), runs(M2_FALLERS)},
    {runs(M3_SEEKERS), runs(M3_SWEEPERS), runs(M3_TRACKERS), runs(M3_FALLERS)},
};
