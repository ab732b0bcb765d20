#pragma once
// Recording a run and playing it back, around another back end.
//
// The recorder passes every call of the game on to the back end it wraps and
// writes down what the game was told: the pad, the buttons and the duel's
// weapon keys at every poll, every random seed, every energy tick (on the
// timer thread, noted as the call it ran after) and the call the run was left
// at. The replayer gives the game exactly that again, in place of the
// keyboard and the pad, and runs each energy tick itself after the call it
// ran after; the back end it wraps still shows the picture, keeps the pace
// (or a virtual clock) and ends the run when the window is closed.
//
// Both count the game's calls to the back end the same way: a poll starts a
// new stretch, every other call is the next one in it (replay_position).
// And both take a second of play the same way: after 60 frames or 200 polls,
// at the start of the game's next call, the digest of the game's state. The
// recorder keeps it (its energy ticks wait meanwhile, and one that comes
// after it is noted at that call); the replayer, which runs a tick after the
// call it came at, compares it with the recording's and leaves the game at
// the first second that differs.

#include "platform/input_word.h"
#include "platform/platform.h"
#include "replay/replay_file.h"
#include "replay/run_digest.h"

#include <atomic>
#include <functional>
#include <mutex>

// What the two have in common: passing calls on and counting them.
class counting_backend : public platform_backend {
public:
    explicit counting_backend(platform_backend &wrapped) : inner(wrapped) {}

    // Called after every poll, once joystick 0 holds its input: the game's
    // side looks at the state of the run there.
    std::function<void()> after_poll;
    // Called as the library stops, before the wrapped back end shuts it down:
    // `screen` and the slot files still hold what the run ended with.
    std::function<void()> before_stop;
    // Called as the game hands over to the launcher, which the game does
    // only after a run that got going (not after a start-up that failed).
    std::function<void()> before_launcher;

    // The digest of the game's state at a second of play; by default summarise_run's.
    std::function<uint64_t()> state_digest;

    long frames() const { return frame_count; }
    const replay_position &where() const { return position; }
    // Seconds of play taken so far.
    size_t seconds() const { return seconds_taken; }
    // A call of the game is under way (or was left by something thrown through it).
    bool in_call() const { return calling; }

    bool start_library() override;
    void install_keyboard() override;
    void install_joystick() override;
    void install_timer() override;
    bool open_screen() override;
    void install_sound() override;
    void stop_library() override;
    void run_launcher() override;
    void rest(int ms) override;
    void frame_presented() override;
    void set_palette(const RGB *palette) override;
    void fade_in(const RGB *palette, int speed) override;
    void fade_out(int speed) override;
    void set_volume(int digital, int midi) override;
    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override;
    void stop_sample(SAMPLE *sample) override;
    void play_midi(MIDI *music, bool loop) override;
    void stop_midi() override;
    void set_window_icon(BITMAP *ship, const RGB *palette) override;
    std::string data_path(const char *name) override;

protected:
    // One call of the game: counted, run, and what follows it.
    template <typename Call> void game_call(Call &&call, bool is_poll = false)
    {
        if (is_poll) {
            position.poll++;
            position.call = 0;
        } else {
            position.call++;
        }
        const bool second_due = frames_in_second >= REPLAY_SECOND_FRAMES || polls_in_second >= REPLAY_SECOND_POLLS;
        if (second_due) {
            frames_in_second = polls_in_second = 0;
            seconds_taken++;
        }
        calling = true;
        call_begins(second_due);
        try {
            call();
        } catch (const game_left &) {
            call_left();
            throw;
        }
        calling = false;
        call_ends();
    }
    // `second` when a second of play is taken at this call, before it runs.
    virtual void call_begins(bool second) { (void)second; }
    virtual void call_ends() {}
    // The digest of the state now.
    uint64_t digest_now();
    // A poll's input is known (counts towards the second of play).
    void poll_done() { polls_in_second++; }
    // The wrapped back end ended the run during the call.
    virtual void call_left() {}

    platform_backend &inner;
    replay_position position;   // the call being made, counted on the game's thread
    long frame_count = 0;       // frames presented so far
    int frames_in_second = 0;   // frames presented since the last second of play
    int polls_in_second = 0;    // polls whose input came since then
    size_t seconds_taken = 0;   // seconds of play taken
    bool shutting_down = false; // the game is stopping the library: the run is over, nothing may end it now
    bool calling = false;       // between a call's start and its end
};

// A run watched as the program watches it: the campaign observed after every
// poll (then `at_poll`), the summary taken once, as the library stops or,
// where it did not, when asked. The hooks are let go with the watch.
class run_watch {
public:
    explicit run_watch(counting_backend &run, std::function<void()> at_poll = nullptr);
    ~run_watch();
    run_watch(const run_watch &) = delete;
    run_watch &operator=(const run_watch &) = delete;

    // The summary: taken now, unless it was taken already.
    const run_summary &summary();
    // Whether the summary was taken (by the library's stop or by summary()).
    bool taken() const { return summarised; }

private:
    counting_backend &run;
    std::function<void()> at_poll;
    run_summary summarised_as;
    bool summarised = false;
};

// How far a recording had come at a frame of an online fight: a rollback
// to that frame puts the recording back there too.
struct recording_point {
    replay_position position;            // the call under way
    long frames = 0;                     // frames presented
    int frames_in_second = 0, polls_in_second = 0;
    size_t seconds_taken = 0;            // seconds of play taken
    size_t seeds = 0, ticks = 0, seconds = 0;   // entries of the record
    size_t runs = 0;                     // input runs, of which the last
    uint64_t polls_of_last_run = 0;      //   had this many polls
    input_word polled;                   // the input of the last poll
};

class recording_backend : public counting_backend {
public:
    explicit recording_backend(platform_backend &wrapped, uint32_t start_seed);
    ~recording_backend() override;

    // The recording so far; its header (slot files, game version, datafile) is the caller's to fill.
    replay_record record;
    // Where the seeds the game draws come from: the clock, as on the desktop.
    std::function<uint32_t()> draw_seed = clock_seed;
    // Given the recording's bytes as they come: the header (write_header),
    // each second of play with what came before it, the end (finish).
    std::function<void(const std::string &bytes)> stream;

    // Streams the header, once the caller has filled it in.
    void write_header();

    // While held, the seconds of play taken are kept back from the stream
    // (an online fight may yet take them back); release streams them.
    void hold_stream();
    void release_stream();
    // Where the recording stands, and back to a point it stood at before.
    recording_point point() const;
    void go_back(const recording_point &point);
    // The online duel the run played, as it ended (`record.online`): streams
    // what was held and the online duel's entry. One that ended inside a
    // poll left it without input: it counts as a poll of none.
    void online_played();
    // Closes the recording with what the run ended in and streams its end.
    // Energy ticks that come after this are neither run nor recorded.
    void finish(const run_summary &summary);

    void poll_joystick() override;
    bool key_down(int scancode) override;
    void install_int(void (*callback)(), int ms) override;
    void remove_int(void (*callback)()) override;
    void seed_random() override;
    void stop_library() override;

private:
    void call_begins(bool second) override;
    void call_left() override;
    static void tick_trampoline();
    void tick();
    // From here on the timer runs no more ticks (the run is over).
    void stop_ticks();

    input_word polled;                              // the devices' input at the last poll
    bool left = false;                              // the wrapped back end ended the run
    std::atomic<void (*)()> tick_callback{nullptr}; // the game's energy tick, run by the trampoline
    std::atomic<uint64_t> published{0};             // `position` packed for the timer thread
    std::atomic<bool> finished{false};              // the recording is closed
    bool ticks_stopped = false;                     // the run is over: the timer runs no more ticks
    bool held = false;                              // seconds of play are kept back from the stream
    size_t seconds_streamed = 0;                    // seconds of play out in the stream
    std::mutex ticks_mutex;                         // guards record.ticks and ticks_stopped; held through a tick and a second
    replay_writer writer;                           // what of the recording is streamed already
};

class replaying_backend : public counting_backend {
public:
    // The recording must have been read by decode_replay (its lists are in order).
    replaying_backend(platform_backend &wrapped, const replay_record &recording);

    // True once the game ran on after the recording's end: the replay has
    // gone its own way.
    bool ran_past_end() const { return overran; }
    // True when the run came to the recording's end.
    bool reached_end() const { return at_end; }
    // True when the wrapped back end ended the run before that (the window
    // was closed, a signal came, stop_asked): the replay was stopped, it did not go wrong.
    bool stopped_early() const { return interrupted && !at_end; }
    // The first second of play (from 1) whose state differs from the
    // recording's, or that the recording does not have; 0 while none did.
    size_t first_wrong_second() const { return wrong_second; }

    // Asked at every call while the game runs: true ends the replay there, as
    // if the window had been closed (a signal came to a headless replay).
    std::function<bool()> stop_asked;
    // Called at the start of the call at `online_end_at`, once the energy
    // ticks of that call ran: where the recorded online duel ended inside a
    // call, this ends the replayed one (it throws).
    std::function<void()> online_end;
    replay_position online_end_at;

    void poll_joystick() override;
    bool key_down(int scancode) override;
    void install_int(void (*callback)(), int ms) override;
    void remove_int(void (*callback)()) override;
    void seed_random() override;
    void stop_library() override;
    void run_launcher() override;
    // The game files where the desktop finds them, whatever folder the replay runs in.
    std::string data_path(const char *name) override;

private:
    void call_begins(bool second) override;
    void call_ends() override;
    void call_left() override;
    void compare_second();
    void run_due_ticks();
    // The next poll's input from the recording; false when it has none left.
    bool next_input(unsigned &input);
    // The poll an online duel ended inside: its input (none) is passed over.
    void pass_over_poll();
    [[noreturn]] void leave_at_end();

    const replay_record &rec;
    size_t next_run = 0;            // the input run the next poll reads from
    uint64_t used_of_run = 0;       // polls already taken from it
    size_t next_tick = 0;           // the next energy tick to run
    size_t next_seed = 0;           // the next seed to hand out
    input_word polled;              // the recording's input of the last poll
    void (*tick_callback)() = nullptr;  // the game's energy tick
    bool overran = false;       // the game polled after the recording's last poll
    bool at_end = false;        // the run reached the recording's end
    bool interrupted = false;   // the wrapped back end ended the run
    size_t wrong_second = 0;    // the first second of play that differs, from 1
};
