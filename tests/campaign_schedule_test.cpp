// The spawn tables of missions 1 to 3: counts, first and last ticks, the odd
// values of the level design, and the reading rule.

#include "campaign/spawn_schedules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

int32_t *const TABLES[4] = {seeker_spawns, sweeper_spawns, tracker_spawns, faller_spawns};

// The filled entries of a table, entry 1 first.
std::vector<int32_t> entries(const int32_t *table)
{
    std::vector<int32_t> e;
    for (int i = 1; i < SPAWN_TABLE_SIZE; i++)
        if (table[i])
            e.push_back(table[i]);
    return e;
}

void load(int mission)
{
    clear_spawn_tables();
    void (*const fill[3])() = {fill_spawn_tables_1, fill_spawn_tables_2, fill_spawn_tables_3};
    fill[mission - 1]();
}

std::vector<int32_t> kinds_at(int32_t tick)
{
    std::vector<int32_t> kinds;
    for_each_spawn_at(tick, [&kinds](int32_t kind) { kinds.push_back(kind); });
    return kinds;
}

} // namespace

TEST(spawn_schedules, each_mission_and_kind_has_its_count_and_its_first_and_last_tick)
{
    struct row {
        int mission;
        int table;  // 0 seekers, 1 sweepers, 2 trackers, 3 fallers
        size_t count;
        int32_t first, last;  // ticks of the first and last filled entry
    };
    const row rows[] = {
        {1, 0, 91, 600, 10000},  {1, 1, 2, 9850, 9850},   {1, 2, 0, 0, 0},         {1, 3, 200, 250, 9500},
        {2, 0, 91, 200, 10000},  {2, 1, 24, 400, 10000},  {2, 2, 3, 9700, 9900},   {2, 3, 91, 2100, 10000},
        {3, 0, 87, 200, 10000},  {3, 1, 26, 200, 10000},  {3, 2, 19, 230, 9930},   {3, 3, 124, 200, 10000},
    };
    const size_t totals[3] = {293, 209, 256};
    for (int mission = 1; mission <= 3; mission++) {
        load(mission);
        size_t total = 0;
        for (const row &r : rows) {
            if (r.mission != mission)
                continue;
            std::vector<int32_t> e = entries(TABLES[r.table]);
            SCOPED_TRACE("mission " + std::to_string(mission) + " table " + std::to_string(r.table));
            ASSERT_EQ(e.size(), r.count);
            total += e.size();
            if (r.count) {
                EXPECT_EQ(e.front(), r.first);
                EXPECT_EQ(e.back(), r.last);
            }
            EXPECT_EQ(TABLES[r.table][0], 0) << "entry 0 is never filled";
            for (int32_t t : e) {
                EXPECT_GE(t, 200);
                EXPECT_LE(t, 10000);
            }
        }
        EXPECT_EQ(total, totals[mission - 1]);
    }
}

TEST(spawn_schedules, the_irregular_values_stand_where_the_level_design_put_them)
{
    load(1);
    // Fallers: 2100 between 2050 and 2010; 2178 where 2180 would be; 5050,
    // 5000, 5050 after the triple run; no 5650.
    const int32_t *f = faller_spawns;
    EXPECT_EQ(f[48], 2050);
    EXPECT_EQ(f[49], 2100);
    EXPECT_EQ(f[50], 2010);
    EXPECT_EQ(f[66], 2170);
    EXPECT_EQ(f[67], 2178);
    EXPECT_EQ(f[68], 2190);
    EXPECT_EQ(f[150], 5000);
    EXPECT_EQ(f[151], 5050);
    EXPECT_EQ(f[152], 5000);
    EXPECT_EQ(f[153], 5050);
    EXPECT_EQ(f[164], 5600);
    EXPECT_EQ(f[165], 5700);
    std::vector<int32_t> e = entries(f);
    EXPECT_EQ(std::count(e.begin(), e.end(), 5000), 4);
    EXPECT_EQ(std::count(e.begin(), e.end(), 5050), 2);
    EXPECT_EQ(std::count(e.begin(), e.end(), 5650), 0);
    EXPECT_EQ(std::count(e.begin(), e.end(), 2180), 0);
    // The first enemies: two fallers at 250; the first seeker at 600 with the fallers of entries 15 and 16.
    EXPECT_EQ(kinds_at(250), (std::vector<int32_t>{ENEMY_FALLER, ENEMY_FALLER}));
    EXPECT_EQ(seeker_spawns[1], 600);
    EXPECT_EQ(f[15], 600);
    EXPECT_EQ(f[16], 600);
    for (int32_t t = 1; t < 250; t++)
        ASSERT_TRUE(kinds_at(t).empty()) << t;
    // Two sweepers, both at 9850 (with a seeker), and no trackers.
    EXPECT_EQ(entries(sweeper_spawns), (std::vector<int32_t>{9850, 9850}));
    EXPECT_EQ(kinds_at(9850), (std::vector<int32_t>{ENEMY_SWEEPER, ENEMY_SWEEPER, ENEMY_SEEKER}));
    EXPECT_TRUE(entries(tracker_spawns).empty());

    load(2);
    // Sweepers: 2000 before 1950; entries 17 and 19 empty.
    EXPECT_EQ(sweeper_spawns[6], 2000);
    EXPECT_EQ(sweeper_spawns[7], 1950);
    EXPECT_EQ(sweeper_spawns[16], 8200);
    EXPECT_EQ(sweeper_spawns[17], 0);
    EXPECT_EQ(sweeper_spawns[18], 8400);
    EXPECT_EQ(sweeper_spawns[19], 0);
    EXPECT_EQ(sweeper_spawns[20], 8600);
    EXPECT_EQ(sweeper_spawns[26], 10000);
    EXPECT_EQ(entries(tracker_spawns), (std::vector<int32_t>{9700, 9800, 9900}));

    load(3);
    // Three seekers at 3020.
    e = entries(seeker_spawns);
    EXPECT_EQ(std::count(e.begin(), e.end(), 3020), 3);
    EXPECT_EQ(seeker_spawns[28], 3020);
    EXPECT_EQ(seeker_spawns[29], 3020);
    EXPECT_EQ(seeker_spawns[30], 3020);
}

TEST(spawn_schedules, entries_that_share_a_tick_enter_by_entry_then_by_kind)
{
    load(3);
    // Tick 200 of mission 3: the seeker of entry 1, the sweeper of entry 1,
    // the faller of entry 1, then the seeker of entry 2.
    EXPECT_EQ(kinds_at(200), (std::vector<int32_t>{ENEMY_SEEKER, ENEMY_SWEEPER, ENEMY_FALLER, ENEMY_SEEKER}));
    // Mission 1 at 5050: the seeker of entry 24, then the fallers of entries 151 and 153.
    load(1);
    EXPECT_EQ(kinds_at(5050), (std::vector<int32_t>{ENEMY_SEEKER, ENEMY_FALLER, ENEMY_FALLER}));
    EXPECT_EQ(kinds_at(5000), std::vector<int32_t>(4, ENEMY_FALLER));
    // All four kinds at one entry: seeker, sweeper, tracker, faller.
    clear_spawn_tables();
    for (int32_t *table : TABLES)
        table[7] = 321;
    EXPECT_EQ(kinds_at(321), (std::vector<int32_t>{ENEMY_SEEKER, ENEMY_SWEEPER, ENEMY_TRACKER, ENEMY_FALLER}));
}

TEST(spawn_schedules, cleared_tables_spawn_nothing_and_fill_without_clear_keeps_old_entries)
{
    load(1);
    clear_spawn_tables();
    for (int32_t t = 1; t <= 10001; t++)
        ASSERT_TRUE(kinds_at(t).empty()) << t;
    for (int32_t *table : TABLES)
        for (int i = 0; i < SPAWN_TABLE_SIZE; i++)
            ASSERT_EQ(table[i], 0);

    // Mission 3's fallers reach entry 124, mission 2's only entry 91: the
    // rest of mission 3 stays, and so do the entries mission 2 leaves empty.
    load(3);
    fill_spawn_tables_2();
    EXPECT_EQ(faller_spawns[91], 10000);   // mission 2's own last faller
    EXPECT_EQ(faller_spawns[92], 7300);    // mission 3's
    EXPECT_EQ(faller_spawns[124], 10000);  // mission 3's last faller
    EXPECT_EQ(sweeper_spawns[17], 6500);   // mission 3's, under mission 2's empty entry
    EXPECT_EQ(sweeper_spawns[19], 8000);
    EXPECT_EQ(sweeper_spawns[18], 8400);   // written by mission 2
    EXPECT_EQ(tracker_spawns[4], 1880);    // mission 3's, beyond mission 2's three
}
