// The soak program. Runs the game headless again and again (each run from
// one of the soak's entries, with its own seeded random input) until the
// frames asked for are done; checks the rules at every frame; prints the
// frames, the visits to each screen and the peak memory after the first
// tenth of the frames and at the end. On a broken rule it prints the seed and how to replay the run.
//   soak [--seed N] [--frames N] [--run-seconds N]

#include "duel_stage.h"
#include "harness.h"
#include "soak.h"

#include "platform/headless.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct options {
    unsigned seed = static_cast<unsigned>(std::time(nullptr));
    long frames = 100000;     // frames presented over all the runs
    long run_seconds = 120;   // virtual time after which a run is ended from outside
};

// Seeded random input that changes every few frames: short random mixes of
// the pad and buttons, and now and then a long hold of B (through every
// "press B" screen), of X (back out of menus), of B, X, Y and A together
// (out of a duel), or nothing at all.
class random_input {
public:
    explicit random_input(unsigned seed) : random(seed) {}

    unsigned at(long now_ms)
    {
        if (now_ms >= change_at_ms)
            choose(now_ms);
        return controls;
    }

private:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    void choose(long now_ms)
    {
        static const unsigned PAD[] = {0,        PAD_LEFT, PAD_RIGHT,           PAD_UP,
                                       PAD_DOWN, PAD_LEFT | PAD_UP, PAD_RIGHT | PAD_DOWN};
        static const unsigned BUTTONS[] = {BTN_B, BTN_X, BTN_Y, BTN_A, BTN_R, BTN_L, BTN_CLICK};
        int kind = between(0, 99);
        int ms;
        if (kind < 8) {
            controls = BTN_B;
            ms = between(1000, 4000);
        } else if (kind < 13) {
            controls = BTN_X;
            ms = between(1000, 4000);
        } else if (kind < 16) {
            controls = BTN_B | BTN_X | BTN_Y | BTN_A;
            ms = between(1000, 3000);
        } else if (kind < 22) {
            controls = 0;
            ms = between(200, 1500);
        } else {
            controls = PAD[between(0, 6)];
            for (unsigned b : BUTTONS)
                if (between(0, 99) < 12)
                    controls |= b;
            ms = between(2, 12) * 1000 / 60;
        }
        change_at_ms = now_ms + ms;
    }

    std::mt19937 random;
    unsigned controls = 0;
    long change_at_ms = 0;
};

// Kilobytes of one line of /proc/self/status ("VmHWM", "VmRSS").
long status_kb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field) + 1);
    return -1;
}

// The music the run plays, from the back end's "play_midi N ..." and "stop_midi".
void note_music(const platform_event &event)
{
    if (event.text.rfind("play_midi ", 0) == 0)
        soak_music = std::atoi(event.text.c_str() + std::strlen("play_midi "));
    else if (event.text == "stop_midi")
        soak_music = -1;
}

// A frame presented this many times without the virtual clock moving is a loop that never rests.
constexpr int FRAMES_WITHOUT_TIME = 5000;

class soak {
public:
    explicit soak(const options &o) : opt(o), visits(soak_screens().size() + 1), frames_on(visits.size()) {}

    int run()
    {
        std::printf("soak: seed %u, %ld frames, runs of at most %ld virtual seconds\n", opt.seed, opt.frames,
                    opt.run_seconds);
        scratch_folder folder;
        folder.add_game_files();
        for (run_number = 0; frames < opt.frames; run_number++) {
            soak_prepare_folder();
            const soak_entry &entry = soak_entries()[run_number % soak_entries().size()];
            entry_name = entry.name;
            std::mt19937 entry_random(opt.seed + 7919u * static_cast<unsigned>(run_number));
            random_input input(opt.seed ^ (0x9e3779b9u * static_cast<unsigned>(run_number + 1)));
            input_script time_limit;
            time_limit.idle(static_cast<int>(opt.run_seconds * 1000));
            headless_platform platform(time_limit);
            platform.keep_event_log = false;
            platform.live_controls = [&](long now) {
                const unsigned random_controls = input.at(now);
                return entry.steer ? entry.steer(screen_name(current_screen).c_str(), now, random_controls)
                                   : random_controls;
            };
            platform.object_index = game_object_index;
            platform.on_event = note_music;
            soak_music = -1;
            platform.on_frame = [&](BITMAP *frame) { return observe(frame, platform.now()); };
            platform.before_library_stops = free_title_image;
            platform_select(&platform);
            try {
                entry.run(entry_random);
            } catch (const std::exception &e) {
                fail(std::string("the game threw: ") + e.what());
            }
            // The start's figure once every kind of run has had its turn.
            if (peak_kb_at_start == 0 && frames >= opt.frames / 10)
                peak_kb_at_start = status_kb("VmHWM:");
        }
        report();
        return 0;
    }

private:
    // Every presented frame: which screen, the rules, the clock. False ends the run.
    bool observe(BITMAP *frame, long now_ms)
    {
        frames++;
        size_t shown = soak_screens().size();   // "other"
        for (size_t i = 0; i < soak_screens().size(); i++)
            if (soak_screens()[i].showing(frame)) {
                shown = i;
                break;
            }
        frames_on[shown]++;
        if (shown != current_screen)
            visits[shown]++;
        current_screen = shown;

        for (const soak_rule &rule : soak_rules()) {
            std::string broken = rule.broken(frames);
            if (!broken.empty())
                fail(std::string(rule.name) + ": " + broken);
        }
        frames_without_time = now_ms == last_now_ms ? frames_without_time + 1 : 0;
        last_now_ms = now_ms;
        if (frames_without_time >= FRAMES_WITHOUT_TIME)
            fail("frames presented without the virtual clock moving");
        return frames < opt.frames;
    }

    std::string screen_name(size_t i) const { return i < soak_screens().size() ? soak_screens()[i].name : "other"; }

    [[noreturn]] void fail(const std::string &why) const
    {
        std::printf("soak: FAILED at frame %ld (run %d, %s, on the %s): %s\n", frames, run_number, entry_name,
                    screen_name(current_screen).c_str(), why.c_str());
        std::printf("soak: replay with: soak --seed %u --frames %ld --run-seconds %ld\n", opt.seed, frames,
                    opt.run_seconds);
        std::fflush(stdout);
        std::_Exit(1);
    }

    void report() const
    {
        std::printf("soak: %ld frames in %d runs, no rule broken\n", frames, run_number);
        for (size_t i = 0; i < visits.size(); i++)
            std::printf("soak:   %-12s %7ld visits %10ld frames\n", screen_name(i).c_str(), visits[i], frames_on[i]);
        std::printf("soak: peak memory %ld kB after the first tenth of the frames, %ld kB at the end\n",
                    peak_kb_at_start, status_kb("VmHWM:"));
    }

    options opt;
    long frames = 0;
    int run_number = 0;
    const char *entry_name = "";
    std::vector<long> visits;        // per screen, "other" last: times it came on
    std::vector<long> frames_on;     // per screen: frames it was shown
    size_t current_screen = static_cast<size_t>(-1);
    long last_now_ms = -1;
    int frames_without_time = 0;
    long peak_kb_at_start = 0;
};

} // namespace

int soak_music = -1;

int main(int argc, char **argv)
{
    options opt;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i];
        long value = std::atol(argv[i + 1]);
        if (name == "--seed")
            opt.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (name == "--frames")
            opt.frames = value;
        else if (name == "--run-seconds")
            opt.run_seconds = value;
        else {
            std::fprintf(stderr, "usage: soak [--seed N] [--frames N] [--run-seconds N]\n");
            return 2;
        }
    }
    return soak(opt).run();
}
