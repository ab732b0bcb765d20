// The sync test over whole duel matches: a reference run flown by two noisy
// pilots, then the same inputs again with every poll of every fight rolled
// back and re-run; every state on the way must equal the reference's, and
// the wrapped back end must have heard and shown exactly the same.

#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "net_fight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct sync_case {
    const char *name;
    int16_t arena;
    int mode;       // 1 "Sudden Death", 2 "Normal", 3 "Techno"
    int depth;      // frames every poll rolls back; 0: 1 to 8 in turn
};

void PrintTo(const sync_case &c, std::ostream *out)
{
    *out << c.name;
}

// A whole match flown by the pilots; its frames are the reference.
std::vector<sync_frame> reference_match(const sync_case &c, std::vector<std::string> &heard)
{
    fresh_duel(c.mode);
    net_match m;
    noisy_pilots pilots(static_cast<unsigned>(10 * c.arena + c.mode), c.mode == 3);
    sync_test reference(m.net, [&] { return pilots.next(); });
    EXPECT_TRUE(m.run(c.arena)) << "the reference match did not end by itself";
    EXPECT_TRUE(duel.wins[0] == 5 || duel.wins[1] == 5) << duel.wins[0] << ":" << duel.wins[1];
    heard = m.log();
    return reference.frames();
}

class sync_matches : public ::testing::TestWithParam<sync_case> {};

TEST_P(sync_matches, every_frame_rolled_back_and_run_again_keeps_the_state_of_the_run_that_never_did)
{
    const sync_case c = GetParam();
    std::vector<std::string> heard_reference;
    const std::vector<sync_frame> reference = reference_match(c, heard_reference);
    ASSERT_FALSE(reference.empty());

    fresh_duel(c.mode);
    net_match m;
    const int fixed = c.depth;
    sync_test check(m.net, reference,
                    [fixed](uint64_t poll) { return fixed ? fixed : 1 + static_cast<int>(poll % MAX_ROLLBACK_FRAMES); });
    const bool ended = m.run(c.arena);
    ASSERT_EQ(check.failure(), "");
    ASSERT_TRUE(ended);
    EXPECT_EQ(check.polls(), reference.size());
    EXPECT_GE(check.fights(), 5);
    EXPECT_EQ(check.deepest(), fixed ? fixed : MAX_ROLLBACK_FRAMES);
    // Every poll but the first of each fight rolls back.
    EXPECT_EQ(check.rollbacks(), check.polls() - static_cast<uint64_t>(check.fights()));
    // Re-run frames were neither shown nor heard: the wrapped back end saw the same run.
    ASSERT_EQ(m.log().size(), heard_reference.size());
    for (size_t i = 0; i < heard_reference.size(); i++)
        ASSERT_EQ(m.log()[i], heard_reference[i]) << "event " << i;
    std::printf("%s: %d fights, %llu polls, %llu rollbacks, %llu frames re-run, %d:%d\n", c.name, check.fights(),
                static_cast<unsigned long long>(check.polls()), static_cast<unsigned long long>(check.rollbacks()),
                static_cast<unsigned long long>(check.frames_rerun()), duel.wins[0], duel.wins[1]);
}

INSTANTIATE_TEST_SUITE_P(sync, sync_matches,
                         ::testing::Values(sync_case{"sudden_death_arena_1", 1, 1, 0},
                                           sync_case{"sudden_death_arena_2", 2, 1, 0},
                                           sync_case{"sudden_death_arena_3", 3, 1, 0},
                                           sync_case{"normal_arena_1", 1, 2, 0}, sync_case{"normal_arena_2", 2, 2, 0},
                                           sync_case{"normal_arena_3", 3, 2, 0}, sync_case{"techno_arena_1", 1, 3, 0},
                                           sync_case{"techno_arena_2", 2, 3, 0}, sync_case{"techno_arena_3", 3, 3, 0},
                                           sync_case{"techno_arena_2_always_8", 2, 3, 8}),
                         [](const ::testing::TestParamInfo<sync_case> &i) { return std::string(i.param.name); });

} // namespace
