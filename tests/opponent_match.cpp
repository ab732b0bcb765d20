/*
 * Plays a whole duel between two seat sources on the headless stage and measures it. Each source
 * is wrapped in a timer, and the wrappers sit in two seat back ends, one stacked on the other over
 * the stage's platform. The first seat's poll also counts frames and stops a fight that runs too
 * long.
 */
#include "opponent_match.h"

#include "duel/fight.h"
#include "duel/lineup.h"
#include "duel/match.h"
#include "duel/ships.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "duel_stage.h"

#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// A seat's source, timed, and the frames of each fight counted.
class timed_source : public seat_input {
public:
    timed_source(seat_input &inner, double &seconds) : inner(inner), seconds(seconds) {}
    void run_starts() override { inner.run_starts(); }
    // Called at every poll before the source.
    std::function<void()> on_poll;
    seat_answer poll() override
    {
        if (on_poll)
            on_poll();
        // Read after on_poll, so its bookkeeping is not charged to the source.
        const double before = thread_seconds();
        seat_answer answer = inner.poll();
        seconds += thread_seconds() - before;
        return answer;
    }

private:
    seat_input &inner;
    double &seconds;
};

} // namespace

seat_answer turning_pilot::poll()
{
    seat_answer answer;
    if (!duel_fight_running)
        return answer;
    const seat_layout &c = seat_controls(seat);
    const duel_ship &me = duel.ships[seat], &other = duel.ships[1 - seat];
    const int dx = other.x - me.x, dy = other.y - me.y;
    // A tie goes to the vertical: dx 20, dy 20 gives down, while dx -30, dy 20 gives left.
    const int wanted = std::abs(dx) > std::abs(dy) ? (dx < 0 ? FACING_LEFT : FACING_RIGHT)
                                                   : (dy < 0 ? FACING_UP : FACING_DOWN);
    // Indexed by facing, so the FACING values must run 1 to 4 as up, down, left, right.
    const unsigned ways[5] = {0, c.up, c.down, c.left, c.right};
    answer.owned = c.all();
    answer.held = c.fire;
    if (me.facing != wanted)
        answer.held |= ways[wanted];
    return answer;
}

match_outcome play_match(int16_t arena, int preset, seat_input &first, seat_input &second, int max_fight_frames)
{
    match_outcome out;
    duel_stage stage(input_script().idle(1 << 30));
    if (!stage.ready())
        return out;
    stage.keep_shots = false;
    timed_source timed_first(first, out.seconds_in_sources[0]), timed_second(second, out.seconds_in_sources[1]);
    seat_backend second_seat(stage.platform, timed_second);
    seat_backend first_seat(second_seat, timed_first);
    timed_first.run_starts();
    timed_second.run_starts();

    stage.platform.keep_event_log = false;
    int32_t fight = duel_fights_started;
    bool too_long = false;
    timed_first.on_poll = [&] {
        if (!duel_fight_running)
            return;
        // The first poll of a new fight adds its entry, so back() below has one to count in.
        if (duel_fights_started != fight) {
            fight = duel_fights_started;
            out.fight_frames.push_back(0);
        }
        out.polls++;
        // With a limit of 30000 the 30001st poll throws, and that poll is counted too.
        if (++out.fight_frames.back() > max_fight_frames) {
            too_long = true;
            throw game_left{};
        }
    };
    platform_select(&first_seat);
    apply_duel_preset(preset);
    duel.wins[0] = duel.wins[1] = 0;
    const double before = thread_seconds();
    out.finished = stage.run([arena] { run_duel_match(arena); }) && !too_long;
    out.seconds_in_all = thread_seconds() - before;
    // A match broken off in mid-fight may leave this set, and the polls go by it.
    duel_fight_running = false;
    out.wins[0] = duel.wins[0];
    out.wins[1] = duel.wins[1];
    // The seat back ends are locals, so they must not stay selected after the return.
    platform_select(&stage.platform);
    return out;
}
