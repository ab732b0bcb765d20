#pragma once
// The headless back end: no display, a memory bitmap as the screen, a virtual
// clock that rests and fades advance, joystick 0 and keys from a script over
// virtual time, a log of every sound, music and device call, a fixed seed.
// The test harness drives the real game loops with it.

#include "platform/input_word.h"
#include "platform/platform.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Input over virtual time: each step holds its controls and keys for a while.
class input_script {
public:
    struct step {
        int ms;                 // how long the step lasts
        unsigned controls;      // the pad and buttons held (bits of the input word)
        std::vector<int> keys;  // Allegro KEY_* codes held
    };

    input_script &hold(unsigned controls, int ms, std::vector<int> keys = {});
    input_script &idle(int ms) { return hold(0, ms); }
    // Holds the controls briefly, then lets go for as long: one clean press.
    input_script &tap(unsigned controls, int ms = 40) { return hold(controls, ms).idle(ms); }

    // The step in force at virtual time t, or null once the script has run out.
    const step *at(long t) const;
    long length() const { return total_ms; }

private:
    std::vector<step> steps;
    long total_ms = 0;
};

// Thrown when a headless run goes wrong in a way only a test can see: the game
// spins without ever letting the virtual clock move, or runs past the virtual
// time the test allowed. Unlike game_left the game does not catch it, so the
// test fails with this message (virtual time and the last events) at once
// instead of hanging.
struct headless_stalled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Calls to the back end (frames, joystick polls, key reads, sounds, music ...)
// allowed without the virtual clock moving. Every real loop rests or fades
// now and then; the longest stretch without a rest, the credits with L held,
// presents 1101 frames with a poll after each: about 2200 calls. A stuck menu
// loop reaches the limit in a second or two (a few under the sanitizers).
constexpr int MAX_CALLS_WITHOUT_TIME = 5000;

// A loop that calls nothing of the back end at all never reaches that count.
// A watching thread ends the process with the same report when the game's
// thread has spent this many seconds of processor time without a call; a
// frame takes microseconds. Processor time, not wall time: on a busy machine
// a thread that waits for its turn is not spinning.
constexpr int MAX_CPU_SECONDS_WITHOUT_CALLS = 5;

// One call the game made, stamped with the virtual time it was made at.
struct platform_event {
    long time_ms;       // virtual time
    std::string text;   // e.g. "rest 500", "play_midi 47 loop", "play_sample 19 255 127 1000 once"
};

class headless_platform : public platform_backend {
public:
    explicit headless_platform(input_script script);
    ~headless_platform() override;

    // --- what a test sets up before the run
    // Called for every presented frame with the screen; return false to end the run.
    std::function<bool(BITMAP *screen)> on_frame;
    // Called with every event just before the call takes effect.
    std::function<void(const platform_event &)> on_event;
    // Names samples and music by their datafile index (else "?").
    std::function<int(const void *object)> object_index;
    // Pretend there is no display: the library cannot start.
    bool display_available = true;
    // The colour the screen opens with (a real mode opens black); another lets
    // a test tell text drawn on an opaque background from see-through text.
    int screen_start_colour = 0;
    // Virtual milliseconds after which the run fails with headless_stalled; 0 for no limit.
    long time_limit_ms = 0;
    // Processor time the game's thread may spend without a call before the
    // watching thread ends the process (a test of the watch itself shortens it).
    std::atomic<int> cpu_ms_without_calls{MAX_CPU_SECONDS_WITHOUT_CALLS * 1000};
    // When set, gives the controls held at a virtual time in place of the
    // script's (the script still ends the run).
    std::function<unsigned(long now_ms)> live_controls;
    // False: events go to on_event only and are not kept, so that a long run
    // (the soak) stays flat in memory.
    bool keep_event_log = true;
    // Called as the library stops, before it shuts down: the last moment a
    // bitmap can still be destroyed.
    std::function<void()> before_library_stops;

    // --- what a test reads afterwards
    const std::vector<platform_event> &events() const { return log; }
    long now() const { return clock_ms; }
    int frames_presented() const { return frame_count; }

    // --- the back end
    bool start_library() override;
    void install_keyboard() override { record("install_keyboard"); }
    void install_joystick() override { record("install_joystick"); }
    void install_timer() override { record("install_timer"); }
    bool open_screen() override;
    void install_sound() override { record("install_sound"); }
    void stop_library() override;
    void run_launcher() override;

    void rest(int ms) override;
    void install_int(void (*callback)(), int ms) override;
    void remove_int(void (*callback)()) override;

    void poll_joystick() override;
    bool key_down(int scancode) override;

    void frame_presented() override;
    void set_palette(const RGB *palette) override;
    void fade_in(const RGB *palette, int speed) override;
    void fade_out(int speed) override;

    void set_volume(int digital, int midi) override;
    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override;
    void stop_sample(SAMPLE *sample) override;
    void play_midi(MIDI *music, bool loop) override;
    void stop_midi() override;

    void seed_random() override;
    // The game files are in the current directory.
    std::string data_path(const char *name) override { return name; }

private:
    void record(const std::string &text);
    void advance(long ms);
    void end_if_script_over() const;
    // Counts a call made without the clock moving; throws headless_stalled past the limit.
    void count_call();
    [[noreturn]] void stall(const std::string &why);
    // What went wrong, with the virtual time and the last events.
    std::string stall_report(const std::string &why) const;
    // The watching thread's loop.
    void watch_real_time();
    std::string name_of(const void *object) const;

    input_script script;
    std::vector<platform_event> log;
    long clock_ms = 0;                    // virtual milliseconds since the run began
    int frame_count = 0;                  // frames presented so far
    void (*timer_callback)() = nullptr;   // the one installed interval callback
    int timer_period_ms = 0;              // its period
    long timer_next_ms = 0;               // virtual time of its next call
    bool screen_owned = false;            // `screen` is our memory bitmap
    int calls_standing = 0;               // back end calls since the clock last moved
    int frames_standing = 0;              // of which presented frames
    int polls_standing = 0;               // of which joystick polls
    bool stalled = false;                 // headless_stalled was thrown; no more checks
    std::atomic<unsigned long> calls_made{0};  // every call so far, read by the watching thread
    std::mutex watch_mutex;               // guards watch_over
    std::condition_variable watch_wake;   // wakes the watching thread to end
    bool watch_over = false;              // the back end is going away
    std::thread watcher;                  // ends a run that calls nothing for too long
    clockid_t game_thread_clock{};        // processor time of the thread that runs the game
};

