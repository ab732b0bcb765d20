#include "replay/replay.h"

#include "config/data_paths.h"

#include <cstdlib>
#include <utility>

namespace {

// The recorder whose trampoline the timer runs (one recording per run).
std::atomic<recording_backend *> active_recorder{nullptr};

// `position` in one word for the timer thread: the poll above, the call in the low bits.
constexpr int CALL_BITS = 24;
constexpr uint64_t CALL_MASK = (uint64_t{1} << CALL_BITS) - 1;

uint64_t pack(const replay_position &p)
{
    return p.poll << CALL_BITS | (p.call < CALL_MASK ? p.call : CALL_MASK);
}

replay_position unpack(uint64_t word)
{
    replay_position p;
    p.poll = word >> CALL_BITS;
    p.call = word & CALL_MASK;
    return p;
}

} // namespace

// ---- counting_backend: every call passed on, counted

bool counting_backend::start_library()
{
    bool ok = false;
    game_call([&] { ok = inner.start_library(); });
    return ok;
}

void counting_backend::install_keyboard() { game_call([&] { inner.install_keyboard(); }); }
void counting_backend::install_joystick() { game_call([&] { inner.install_joystick(); }); }
void counting_backend::install_timer() { game_call([&] { inner.install_timer(); }); }

bool counting_backend::open_screen()
{
    bool ok = false;
    game_call([&] { ok = inner.open_screen(); });
    return ok;
}

void counting_backend::install_sound() { game_call([&] { inner.install_sound(); }); }

uint64_t counting_backend::digest_now()
{
    return state_digest ? state_digest() : summarise_run(frame_count, polls_before(position)).digest;
}

void counting_backend::stop_library()
{
    shutting_down = true;
    game_call([&] {
        if (before_stop)
            before_stop();
        inner.stop_library();
    });
}

void counting_backend::run_launcher()
{
    game_call([&] {
        if (before_launcher)
            before_launcher();
        inner.run_launcher();
    });
}
void counting_backend::rest(int ms) { game_call([&] { inner.rest(ms); }); }

void counting_backend::frame_presented()
{
    game_call([&] {
        frame_count++;
        frames_in_second++;
        inner.frame_presented();
    });
}

void counting_backend::set_palette(const RGB *palette) { game_call([&] { inner.set_palette(palette); }); }
void counting_backend::fade_in(const RGB *palette, int speed) { game_call([&] { inner.fade_in(palette, speed); }); }
void counting_backend::fade_out(int speed) { game_call([&] { inner.fade_out(speed); }); }
void counting_backend::set_volume(int digital, int midi) { game_call([&] { inner.set_volume(digital, midi); }); }

void counting_backend::play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop)
{
    game_call([&] { inner.play_sample(sample, volume, pan, frequency, loop); });
}

void counting_backend::stop_sample(SAMPLE *sample) { game_call([&] { inner.stop_sample(sample); }); }
void counting_backend::play_midi(MIDI *music, bool loop) { game_call([&] { inner.play_midi(music, loop); }); }
void counting_backend::stop_midi() { game_call([&] { inner.stop_midi(); }); }

void counting_backend::set_window_icon(BITMAP *ship, const RGB *palette)
{
    game_call([&] { inner.set_window_icon(ship, palette); });
}

std::string counting_backend::data_path(const char *name)
{
    std::string path;
    game_call([&] { path = inner.data_path(name); });
    return path;
}

// ---- recording_backend

recording_backend::recording_backend(platform_backend &wrapped, uint32_t start_seed) : counting_backend(wrapped)
{
    record.start_seed = start_seed;
    std::srand(start_seed);
    active_recorder = this;
}

recording_backend::~recording_backend()
{
    finished = true;
    recording_backend *self = this;
    active_recorder.compare_exchange_strong(self, nullptr);
}

void recording_backend::call_begins(bool second)
{
    if (!second || finished) {
        published.store(pack(position));
        return;
    }
    // No tick runs while the second is taken: one that ran before is noted
    // at an earlier call, one that runs after it at this one, and the
    // replay runs each after its call.
    std::lock_guard<std::mutex> lock(ticks_mutex);
    published.store(pack(position));
    record.seconds.push_back(replay_second{position, digest_now()});
    if (!held)
        release_stream();
}

void recording_backend::hold_stream() { held = true; }

void recording_backend::release_stream()
{
    held = false;
    for (; seconds_streamed < record.seconds.size(); seconds_streamed++)
        if (stream)
            stream(writer.second(record, seconds_streamed));
}

recording_point recording_backend::point() const
{
    recording_point p;
    p.position = position;
    p.frames = frame_count;
    p.frames_in_second = frames_in_second;
    p.polls_in_second = polls_in_second;
    p.seconds_taken = seconds_taken;
    p.seeds = record.seeds.size();
    p.ticks = record.ticks.size();
    p.seconds = record.seconds.size();
    p.runs = record.inputs.size();
    p.polls_of_last_run = record.inputs.empty() ? 0 : record.inputs.back().polls;
    p.polled = polled;
    return p;
}

void recording_backend::go_back(const recording_point &p)
{
    // Only what is not streamed yet can be taken back.
    if (p.seconds < seconds_streamed)
        return;
    std::lock_guard<std::mutex> lock(ticks_mutex);
    position = p.position;
    published.store(pack(position));
    frame_count = p.frames;
    frames_in_second = p.frames_in_second;
    polls_in_second = p.polls_in_second;
    seconds_taken = p.seconds_taken;
    record.seeds.resize(p.seeds);
    record.ticks.resize(p.ticks);
    record.seconds.resize(p.seconds);
    record.inputs.resize(p.runs);
    if (p.runs > 0)
        record.inputs.back().polls = p.polls_of_last_run;
    polled = p.polled;
}

void recording_backend::online_played()
{
    // An online duel that ended inside a poll left it without input: it
    // counts as a poll of none, which the replay passes over there too.
    if (record.online.ending == replay_online_end::IN_CALL && record.online.at.call == 0) {
        record.add_poll(0);
        poll_done();
    }
    release_stream();
    if (stream)
        stream(writer.online(record));
}

void recording_backend::write_header()
{
    if (stream)
        stream(writer.header(record));
}

void recording_backend::stop_ticks()
{
    std::lock_guard<std::mutex> lock(ticks_mutex);
    ticks_stopped = true;
}

void recording_backend::stop_library()
{
    // The state the run ended in is taken as the library stops: no tick may change it meanwhile.
    stop_ticks();
    counting_backend::stop_library();
}

void recording_backend::call_left()
{
    if (left || finished)
        return;
    stop_ticks();
    left = true;
    record.ending = replay_ending::LEFT;
    record.end = position;
}

void recording_backend::finish(const run_summary &summary)
{
    if (finished.exchange(true))
        return;
    stop_ticks();
    if (!left) {
        record.ending = replay_ending::FINISHED;
        record.end = position;
    }
    std::lock_guard<std::mutex> lock(ticks_mutex);
    // A tick that came after the end (while the game shut down) is not part of the run.
    while (!record.ticks.empty() && record.end < record.ticks.back())
        record.ticks.pop_back();
    record.digest = summary.digest;
    record.frames = static_cast<uint64_t>(frame_count);
    release_stream();
    record.result = summary.result_line();
    if (summary.flew)
        record.played |= REPLAY_PLAYED_CAMPAIGN;
    if (stream)
        stream(writer.end(record));
}

void recording_backend::poll_joystick()
{
    game_call(
        [&] {
            polled = poll_devices(inner);
            record.add_poll(polled.bits);
            poll_done();
            if (after_poll)
                after_poll();
        },
        true);
}

bool recording_backend::key_down(int scancode)
{
    bool down = false;
    game_call([&] {
        // The weapon keys as they were at the poll, so that the replay, which
        // knows them only from there, sees the same.
        down = duel_key_bit(scancode) != 0 ? polled.key_held(scancode) : inner.key_down(scancode);
    });
    return down;
}

void recording_backend::install_int(void (*callback)(), int ms)
{
    game_call([&] {
        tick_callback = callback;
        record.played |= REPLAY_PLAYED_DUEL;
        inner.install_int(tick_trampoline, ms);
    });
}

void recording_backend::remove_int(void (*callback)())
{
    game_call([&] {
        if (callback == tick_callback.load())
            inner.remove_int(tick_trampoline);
        else
            inner.remove_int(callback);
    });
}

void recording_backend::seed_random()
{
    game_call([&] {
        uint32_t seed = draw_seed ? draw_seed() : 0;
        std::srand(seed);
        record.seeds.push_back(seed);
    });
}

void recording_backend::tick_trampoline()
{
    if (recording_backend *recorder = active_recorder.load())
        recorder->tick();
}

// On the timer thread: the game's tick, and the call it ran after.
void recording_backend::tick()
{
    std::lock_guard<std::mutex> lock(ticks_mutex);
    void (*callback)() = tick_callback.load();
    if (ticks_stopped || !callback)
        return;
    replay_position at = unpack(published.load());
    callback();
    record.ticks.push_back(at);
}

// ---- replaying_backend

replaying_backend::replaying_backend(platform_backend &wrapped, const replay_record &recording)
    : counting_backend(wrapped), rec(recording)
{
    std::srand(rec.start_seed);
}

void replaying_backend::call_begins(bool second)
{
    if (second)
        compare_second();
    // Once the game stops the library the run is over: the game's own
    // shutdown is not left (nothing would catch it), whatever the recording says.
    if (shutting_down)
        return;
    if (wrong_second) {
        // The replay went its own way: it ends here.
        interrupted = false;
        throw game_left{};
    }
    if ((rec.ending == replay_ending::LEFT || rec.ending == replay_ending::CUT) && position == rec.end)
        leave_at_end();
    if (online_end && position == online_end_at) {
        run_due_ticks();
        if (position.call == 0)
            pass_over_poll();
        online_end();
    }
    if (stop_asked && stop_asked()) {
        interrupted = true;
        throw game_left{};
    }
}

void replaying_backend::compare_second()
{
    const size_t index = seconds_taken - 1;
    const bool same = index < rec.seconds.size() && rec.seconds[index].at == position &&
                      rec.seconds[index].digest == digest_now();
    if (!same && !wrong_second)
        wrong_second = seconds_taken;
}

void replaying_backend::call_ends()
{
    run_due_ticks();
}

void replaying_backend::call_left()
{
    // The replay's own leaving at a poll past the end comes here too.
    if (!overran && !wrong_second)
        interrupted = true;
}

void replaying_backend::run_due_ticks()
{
    while (next_tick < rec.ticks.size() && rec.ticks[next_tick] <= position) {
        if (tick_callback)
            tick_callback();
        next_tick++;
    }
}

void replaying_backend::leave_at_end()
{
    // The ticks that ran during the call the run was left in.
    run_due_ticks();
    at_end = true;
    throw game_left{};
}

bool replaying_backend::next_input(unsigned &input)
{
    while (next_run < rec.inputs.size() && used_of_run == rec.inputs[next_run].polls) {
        next_run++;
        used_of_run = 0;
    }
    if (next_run == rec.inputs.size())
        return false;
    input = rec.inputs[next_run].input;
    used_of_run++;
    poll_done();
    return true;
}

void replaying_backend::pass_over_poll()
{
    unsigned input;
    if (!next_input(input))
        overran = true;
}

void replaying_backend::poll_joystick()
{
    game_call(
        [&] {
            inner.poll_joystick();
            unsigned input = 0;
            if (!next_input(input)) {
                overran = true;
                throw game_left{};
            }
            polled = input_word(input);
            polled.show(joy[0]);
            if (after_poll)
                after_poll();
        },
        true);
}

bool replaying_backend::key_down(int scancode)
{
    bool down = false;
    game_call([&] {
        down = polled.key_held(scancode);
    });
    return down;
}

void replaying_backend::install_int(void (*callback)(), int)
{
    game_call([&] { tick_callback = callback; });
}

void replaying_backend::remove_int(void (*callback)())
{
    game_call([&] {
        if (callback == tick_callback)
            tick_callback = nullptr;
    });
}

void replaying_backend::seed_random()
{
    game_call([&] { std::srand(next_seed < rec.seeds.size() ? rec.seeds[next_seed++] : rec.start_seed); });
}

void replaying_backend::stop_library()
{
    // The stop is the recording's end when it comes after the same polls.
    if (rec.ending == replay_ending::FINISHED && !overran && !wrong_second && position.poll == rec.end.poll)
        at_end = true;
    counting_backend::stop_library();
}

void replaying_backend::run_launcher()
{
    // A replay ends here: the summary and the clean-up follow.
    game_call([] {});
}

std::string replaying_backend::data_path(const char *name)
{
    std::string path;
    game_call([&] { path = desktop_data_path(name); });
    return path;
}

run_watch::run_watch(counting_backend &run, std::function<void()> at_poll) : run(run), at_poll(std::move(at_poll))
{
    forget_run();
    run.after_poll = [this] {
        observe_run();
        if (this->at_poll)
            this->at_poll();
    };
    run.before_stop = [this] { summary(); };
}

run_watch::~run_watch()
{
    run.after_poll = nullptr;
    run.before_stop = nullptr;
}

const run_summary &run_watch::summary()
{
    if (!summarised) {
        summarised_as = summarise_run(run.frames(), run.where().poll);
        summarised = true;
    }
    return summarised_as;
}
