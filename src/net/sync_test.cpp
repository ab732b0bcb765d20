/*
 * Hooks into the backend so that each poll of the game lands in at_poll, which records a frame,
 * checks one against the reference, or carries on a re-run. A rollback does not loop here:
 * start_rollback restores an earlier state and sets rerunning, then the game runs forward by
 * itself and its next polls reach rerun_step until rerun_until. Each path that returns normally
 * has set net.input for the poll at hand. A failure fills fault and leaves the game by throwing
 * game_left.
 */
#include "net/sync_test.h"

#include <algorithm>

namespace {

// Points kept: the poll now and the MAX_ROLLBACK_FRAMES before it.
constexpr uint64_t RING_SIZE = MAX_ROLLBACK_FRAMES + 1;

} // namespace

sync_test::sync_test(rollback_backend &backend, std::function<uint16_t()> source)
    : net(backend), pilot(std::move(source))
{
    net.before_poll = [this] { at_poll(); };
    net.on_install_int = [this] {
        // next_poll already numbers the poll still to come, so that one becomes the fight's first.
        fight_first_poll = next_poll;
        fight_count++;
    };
}

sync_test::sync_test(rollback_backend &backend, const std::vector<sync_frame> &frames,
                     std::function<int(uint64_t)> depth)
    : sync_test(backend, nullptr)
{
    // Only the address is kept: the caller's vector must outlive this object.
    reference = &frames;
    depth_at = std::move(depth);
    ring.reset(new point[RING_SIZE]);
}

sync_test::~sync_test()
{
    // Both hooks capture this, so they must not outlive it. A game_left thrown during a re-run
    // leaves the silence on, hence the test below.
    net.before_poll = nullptr;
    net.on_install_int = nullptr;
    if (net.silent())
        net.end_silence();
}

void sync_test::at_poll()
{
    if (!fault.empty())
        throw game_left{};
    if (rerunning) {
        rerun_step();
        return;
    }
    const uint64_t poll = next_poll++;
    if (reference)
        checking_step(poll);
    else
        reference_step();
}

void sync_test::reference_step()
{
    sync_frame f;
    f.input = pilot();
    f.game = digest_fight();
    f.backend = net.state_digest();
    made.push_back(f);
    net.input = input_word(f.input);
}

void sync_test::checking_step(uint64_t poll)
{
    if (poll >= reference->size()) {
        fault = "poll " + std::to_string(poll) + ": the run went on past the reference's last poll";
        throw game_left{};
    }
    check(poll, "reached", 0);
    keep(poll);
    const uint64_t back = rollback_depth(poll);
    if (back == 0)
        net.input = input_word((*reference)[poll].input);
    else
        start_rollback(poll, back);
}

uint64_t sync_test::rollback_depth(uint64_t poll)
{
    // Within the fight going on: from its set-up (the energy tick installed) to its last poll.
    const bool fighting = net.clock().callback != nullptr && fight_count > 0;
    if (!fighting)
        return 0;
    // A negative depth becomes 0 before the cast, which would make it huge. With a fight begun at
    // poll 100, depth 5 at poll 103 gives min(5, 8, 3) = 3.
    return std::min<uint64_t>(
        {static_cast<uint64_t>(std::max(depth_at(poll), 0)), MAX_ROLLBACK_FRAMES, poll - fight_first_poll});
}

void sync_test::start_rollback(uint64_t poll, uint64_t back)
{
    roll_back(poll - back);
    rerun_depth = static_cast<int>(back);
    rerun_poll = poll - back;
    rerun_until = poll;
    rerunning = true;
    rollback_count++;
    rerun_count += back;
    deepest_rollback = std::max(deepest_rollback, rerun_depth);
    check(rerun_poll, "restored", rerun_depth);
    net.input = input_word((*reference)[rerun_poll].input);
}

void sync_test::rerun_step()
{
    rerun_poll++;
    check(rerun_poll, "re-run", rerun_depth);
    keep(rerun_poll);
    if (rerun_poll == rerun_until) {
        rerunning = false;
        // Rolled back from 20 by 3, polls 18 and 19 pass silently; the silence ends at 20, since
        // the frame after it is new.
        net.end_silence();
    }
    net.input = input_word((*reference)[rerun_poll].input);
}

void sync_test::keep(uint64_t poll)
{
    // With 9 slots, poll 20 overwrites poll 11 in slot 2, while poll 12, the farthest a rollback
    // from 20 can reach, stays in slot 3.
    point &p = ring[poll % RING_SIZE];
    if (!save_fight_state(p.game)) {
        fault = "poll " + std::to_string(poll) + ": the back buffer or the screen is not the game's 8-bit memory bitmap";
        throw game_left{};
    }
    p.backend = net.state();
}

void sync_test::roll_back(uint64_t to)
{
    const point &p = ring[to % RING_SIZE];
    restore_fight_state(p.game);
    net.restore(p.backend);
    net.begin_silence();
}

void sync_test::check(uint64_t poll, const char *when, int depth)
{
    const sync_frame &want = (*reference)[poll];
    const fight_digest game = digest_fight();
    const uint64_t backend = net.state_digest();
    if (game == want.game && backend == want.backend)
        return;
    std::string parts = game.differing(want.game);
    if (backend != want.backend)
        parts += std::string(parts.empty() ? "" : ", ") + "clock and sounds";
    fault = "poll " + std::to_string(poll) + " (fight " + std::to_string(fight_count) + ", its poll " +
            std::to_string(poll - fight_first_poll) + "), " + when;
    if (depth > 0)
        fault += " in a rollback of " + std::to_string(depth) + (depth == 1 ? " frame" : " frames");
    fault += ": the state differs from the run that never rolled back in " + parts;
    throw game_left{};
}
