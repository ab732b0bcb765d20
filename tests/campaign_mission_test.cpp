// Whole missions, headless: the pilot flies missions 1 to 3 at every
// difficulty until each is won or lost, and the ledger accounts for every
// enemy, every point and the frame the mission ends in.

#include "campaign/spawn_schedules.h"
#include "campaign_pilot.h"
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

// Each of the nine passes gets a fresh rig, so no campaign state carries over. The ledger watches
// every poll and frame while the mission runs, and its totals are then checked against the spawn
// tables, the score and the enemies left in the list.
TEST(whole_missions, the_pilot_flies_missions_1_to_3_at_every_difficulty_and_every_enemy_is_accounted_for)
{
    const char *const names[] = {"", "Leicht", "Mittel", "Schwer"};
    for (int mission = 1; mission <= 3; mission++) {
        for (int difficulty = 1; difficulty <= 3; difficulty++) {
            SCOPED_TRACE("mission " + std::to_string(mission) + " " + names[difficulty]);
            mission_rig rig;
            ASSERT_TRUE(rig.ready());
            ASSERT_TRUE(rig.begin(mission, difficulty));
            // Must follow begin(): the ledger copies this state as the frame its first comparison
            // starts from.
            mission_ledger ledger(rig.state);
            auto start = std::chrono::steady_clock::now();
            mission_result r = fly_mission(rig, ledger, true);
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

            // PLAYING here means the frame limit, 20000 by default, ran out first.
            ASSERT_NE(r.outcome, frame_outcome::PLAYING) << "neither won nor lost in " << r.frames << " frames";
            // The message is evaluated only on failure, so front() is never called on an empty
            // list.
            EXPECT_TRUE(ledger.faults.empty()) << ledger.faults.front();
            EXPECT_EQ(ledger.spawned, scheduled_up_to(r.last_tick));
            // A spawn into a full list replaces its last enemy, which counts as overwritten.
            EXPECT_EQ(ledger.spawned,
                      ledger.shot + ledger.rammed + ledger.left_by_themselves + ledger.overwritten + r.alive);
            // Ramming pays like shooting: a faller at difficulty 2 adds 200 either way.
            EXPECT_EQ(r.score, ledger.points);
            EXPECT_TRUE(r.ended_when_allowed);
            if (r.outcome == frame_outcome::WON) {
                EXPECT_EQ(r.alive, 0);
                EXPECT_GT(r.last_tick, 10000);
            }
            // Only Leicht must be won; a loss at the other difficulties still passes.
            if (difficulty == 1) {
                EXPECT_EQ(r.outcome, frame_outcome::WON) << "lost at tick " << r.last_tick;
            }
            std::printf("mission %d %-6s: %s at tick %d after %ld frames (%.2f s), health %d, score %ld; "
                        "spawned %ld = shot %ld + rammed %ld + gone %ld + overwritten %ld + alive %ld\n",
                        mission, names[difficulty], r.outcome == frame_outcome::WON ? "won " : "lost",
                        r.last_tick, r.frames, seconds, r.health, r.score, ledger.spawned, ledger.shot,
                        ledger.rammed, ledger.left_by_themselves, ledger.overwritten, r.alive);
        }
    }
}
