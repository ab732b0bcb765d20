// The computer opponent's benchmark: headless matches between its levels and
// against the reference pilot that only turns and fires, in every arena in
// "Normal" and "Techno", half of them with the seats swapped. Prints who won
// how often, how long matches last and what the computer costs a frame
// against the fight's own work.
//
//   opponent_bench [--matches N] [--seed S] [--levels]
//     N matches a pairing, arena and mode (50 by default); --levels plays only the levels against each other

#include "harness.h"
#include "opponent_match.h"

#include "duel/fight.h"
#include "duel/ships.h"
#include "duel/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A contender: the computer at a level, or the reference pilot (level OPPONENT_PERSON).
std::unique_ptr<seat_input> contender(opponent_level level, int seat, uint64_t seed)
{
    if (level == OPPONENT_PERSON)
        return std::make_unique<turning_pilot>(seat);
    return std::make_unique<computer_opponent>(seat, level, seed);
}

const char *name_of(opponent_level level)
{
    return level == OPPONENT_PERSON ? "pilot" : opponent_level_name(level);
}

struct tally {
    int matches = 0, won = 0, unfinished = 0;
    long fights = 0, fights_won = 0;
    double match_frames = 0;
    double computer_seconds = 0, fight_seconds = 0;
    long computer_polls = 0, polls = 0;
    void add(const tally &o)
    {
        matches += o.matches;
        won += o.won;
        unfinished += o.unfinished;
        fights += o.fights;
        fights_won += o.fights_won;
        match_frames += o.match_frames;
        computer_seconds += o.computer_seconds;
        fight_seconds += o.fight_seconds;
        computer_polls += o.computer_polls;
        polls += o.polls;
    }
};

// `a` against `b`: n matches, `a` in the first seat in the even ones.
tally pairing(opponent_level a, opponent_level b, int16_t arena, int preset, int n, uint64_t seed)
{
    tally t;
    for (int i = 0; i < n; i++) {
        const int a_seat = i % 2 == 0 ? FIRST_SEAT : SECOND_SEAT;
        const uint64_t s = seed * 1000003u + static_cast<uint64_t>(arena * 131 + preset * 17 + i);
        std::unique_ptr<seat_input> pa = contender(a, a_seat, s), pb = contender(b, 1 - a_seat, s + 7);
        seat_input &first = a_seat == FIRST_SEAT ? *pa : *pb;
        seat_input &second = a_seat == FIRST_SEAT ? *pb : *pa;
        match_outcome m = play_match(arena, preset, first, second);
        t.matches++;
        if (!m.finished) {
            t.unfinished++;
            continue;
        }
        // The second player's fifth win is looked at first.
        const int winner = m.wins[1] >= 5 ? SECOND_SEAT : FIRST_SEAT;
        t.won += winner == a_seat;
        t.fights += static_cast<long>(m.fight_frames.size());
        t.fights_won += m.wins[a_seat];
        long frames = 0;
        for (int f : m.fight_frames)
            frames += f;
        t.match_frames += static_cast<double>(frames);
        // The computer's own time against everything else the match did.
        for (int seat = 0; seat < 2; seat++) {
            const opponent_level level = seat == a_seat ? a : b;
            if (level != OPPONENT_PERSON) {
                t.computer_seconds += m.seconds_in_sources[seat];
                t.computer_polls += m.polls;
            }
        }
        t.fight_seconds += m.seconds_in_all - m.seconds_in_sources[0] - m.seconds_in_sources[1];
        t.polls += m.polls;
    }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    int n = 50;
    uint64_t seed = 1;
    bool levels_only = false;
    int one = 0;   // where --one's four numbers follow
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--one") && i + 4 < argc) {
            one = i;
            i += 4;
        } else if (!std::strcmp(argv[i], "--levels"))
            levels_only = true;
        else if (!std::strcmp(argv[i], "--matches") && i + 1 < argc)
            n = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
    }
    scratch_folder folder;
    folder.add_game_files();
    // --one A B ARENA PRESET: one match, A in the first seat (levels 0 pilot, 1 leicht, 2 mittel, 3 schwer).
    if (one) {
        const opponent_level a = static_cast<opponent_level>(std::atoi(argv[one + 1]));
        const opponent_level b = static_cast<opponent_level>(std::atoi(argv[one + 2]));
        std::unique_ptr<seat_input> pa = contender(a, FIRST_SEAT, seed), pb = contender(b, SECOND_SEAT, seed + 7);
        // With VELTRANO_BENCH_TRACE set, the ships every tenth poll of the first fight.
        struct traced : seat_input {
            seat_input &inner;
            long polls = 0;
            explicit traced(seat_input &i) : inner(i) {}
            void run_starts() override { inner.run_starts(); }
            seat_answer poll() override
            {
                if (duel_fight_running && duel_fights_started == 1 && (polls++ % 10 == 0 || polls > 40))
                    std::printf("%5ld  %4d %4d f%d s%d h%d   %4d %4d f%d s%d h%d\n", polls - 1, duel.ships[0].x,
                                duel.ships[0].y, duel.ships[0].facing, duel.ships[0].shot_direction,
                                duel.ships[0].health, duel.ships[1].x, duel.ships[1].y, duel.ships[1].facing,
                                duel.ships[1].shot_direction, duel.ships[1].health);
                return inner.poll();
            }
        } trace(*pa);
        seat_input &first = std::getenv("VELTRANO_BENCH_TRACE") ? static_cast<seat_input &>(trace) : *pa;
        match_outcome m = play_match(static_cast<int16_t>(std::atoi(argv[one + 3])), std::atoi(argv[one + 4]), first, *pb);
        std::printf("%s v %s: %d:%d%s, fights:", name_of(a), name_of(b), m.wins[0], m.wins[1],
                    m.finished ? "" : " (unfinished)");
        for (int f : m.fight_frames)
            std::printf(" %d", f);
        std::printf("\n");
        return 0;
    }
    struct pair_t {
        opponent_level a, b;
        int bar;   // per cent of matches `a` must win
    };
    const pair_t PAIRS[] = {
        {OPPONENT_SCHWER, OPPONENT_MITTEL, 75}, {OPPONENT_MITTEL, OPPONENT_LEICHT, 75},
        {OPPONENT_LEICHT, OPPONENT_PERSON, 90}, {OPPONENT_MITTEL, OPPONENT_PERSON, 90},
        {OPPONENT_SCHWER, OPPONENT_PERSON, 90},
    };
    const char *MODES[4] = {"", "Sudden Death", "Normal", "Techno"};
    std::printf("%d matches a pairing, arena and mode, half with the seats swapped; seed %llu\n\n", n,
                static_cast<unsigned long long>(seed));
    std::printf("%-17s %-7s %5s %13s %10s %11s %12s %5s\n", "pairing", "mode", "arena", "matches won", "fights",
                "unfinished", "frames/match", "bar");
    bool all_met = true;
    double computer_seconds = 0, fight_seconds = 0;
    long computer_polls = 0, polls = 0;
    for (const pair_t &p : PAIRS) {
        if (levels_only && p.b == OPPONENT_PERSON)
            continue;
        tally whole;
        for (int preset : {2, 3}) {
            for (int16_t arena = 1; arena <= 3; arena++) {
                tally t = pairing(p.a, p.b, arena, preset, n, seed);
                whole.add(t);
                const int finished = t.matches - t.unfinished;
                const double share = t.matches ? 100.0 * t.won / t.matches : 0;
                const bool met = share >= p.bar;
                all_met = all_met && met;
                std::string who = std::string(name_of(p.a)) + " v " + name_of(p.b);
                std::printf("%-17s %-7s %5d %6d (%3.0f%%) %4.0f%% %11d %12.0f %4d%% %s\n", who.c_str(), MODES[preset],
                            arena, t.won, share, t.fights ? 100.0 * t.fights_won / t.fights : 0.0, t.unfinished,
                            finished ? t.match_frames / finished : 0.0, p.bar, met ? "" : "MISSED");
                std::fflush(stdout);
            }
        }
        std::printf("%-17s %-7s %5s %6d (%3.0f%%) %4.0f%% %11d %12.0f\n\n",
                    (std::string(name_of(p.a)) + " v " + name_of(p.b)).c_str(), "all", "", whole.won,
                    whole.matches ? 100.0 * whole.won / whole.matches : 0.0,
                    whole.fights ? 100.0 * whole.fights_won / whole.fights : 0.0, whole.unfinished,
                    whole.matches - whole.unfinished ? whole.match_frames / (whole.matches - whole.unfinished) : 0.0);
        computer_seconds += whole.computer_seconds;
        fight_seconds += whole.fight_seconds;
        computer_polls += whole.computer_polls;
        polls += whole.polls;
    }
    std::printf("cost a frame: the computer %.1f us (one seat), the fight's own frame %.1f us\n",
                computer_polls ? 1e6 * computer_seconds / computer_polls : 0.0, polls ? 1e6 * fight_seconds / polls : 0.0);
    std::printf("%s\n", all_met ? "every bar met" : "a bar MISSED");
    return all_met ? 0 : 1;
}
