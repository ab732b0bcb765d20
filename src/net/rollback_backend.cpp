/*
 * Runs the game on a clock and a sound record held in one copyable state, so that frames can be
 * taken back and run again. Calls change now_state with or without silence, but during a silence
 * sounds, palettes, pictures and waits are held back from inner(). A second record, heard, follows
 * what the devices really play; end_silence compares the two and sends on only the difference. A
 * restore and the frames run again after it therefore belong inside a silence.
 */
#include "net/rollback_backend.h"

#include "net/fight_state.h"
#include "platform/input_word.h"

#include <algorithm>
#include <cstring>

namespace {

// Notes a sample started (looping) or stopped in a record of what is heard.
void sample_started(sound_state &s, SAMPLE *sample, int volume, int pan, int frequency)
{
    looping_sound *entry = nullptr;
    for (looping_sound &l : s.looping)
        if (l.sample == sample)
            entry = &l;
    for (looping_sound &l : s.looping)
        if (!entry && !l.sample)
            entry = &l;
    if (!entry)
        return;   // more loops at once than the game ever starts: left to play on
    entry->sample = sample;
    entry->volume = volume;
    entry->pan = pan;
    entry->frequency = frequency;
    // A sample started twice without a stop plays as two voices; the newest volume, pan and
    // frequency stand for both.
    entry->voices++;
}

void sample_stopped(sound_state &s, SAMPLE *sample)
{
    // One stop ends every voice of the sample, so the whole entry is cleared instead of its count
    // going down by one.
    for (looping_sound &l : s.looping)
        if (l.sample == sample)
            l = looping_sound{};
}

const looping_sound *find_loop(const sound_state &s, SAMPLE *sample)
{
    for (const looping_sound &l : s.looping)
        if (l.sample == sample)
            return &l;
    return nullptr;
}

bool same_loop(const looping_sound *a, const looping_sound *b)
{
    const int voices_a = a ? a->voices : 0, voices_b = b ? b->voices : 0;
    if (voices_a != voices_b)
        return false;
    // A missing entry counts as zero voices, and settings matter only while something plays.
    return voices_a == 0 || (a->volume == b->volume && a->pan == b->pan && a->frequency == b->frequency);
}

} // namespace

rollback_backend::rollback_backend(platform_backend &wrapped, int64_t frame_time_)
    : forwarding_backend(wrapped), frame_time(frame_time_)
{
}

rollback_backend_state rollback_backend::state() const
{
    return now_state;
}

void rollback_backend::restore(const rollback_backend_state &s)
{
    // heard stays as it is, because the devices have not gone back with the game.
    now_state = s;
}

uint64_t rollback_backend::state_digest() const
{
    state_hash h;
    // Callback, samples and music go in only as present or absent, since their addresses can
    // differ between two running programs.
    const game_clock &c = now_state.clock;
    for (int64_t v : {c.now, c.frame_due, int64_t{c.callback != nullptr}, c.period, c.callback_due})
        h.add(static_cast<uint64_t>(v));
    // The sounds by what they do, not by where they lie: a loop's place in the
    // table and how it is played.
    for (const looping_sound &l : now_state.sound.looping)
        for (int v : {int{l.sample != nullptr}, l.volume, l.pan, l.frequency, l.voices})
            h.add(static_cast<uint64_t>(static_cast<int64_t>(v)));
    h.add(now_state.sound.music != nullptr);
    h.add(now_state.sound.music_loops);
    return h.value();
}

void rollback_backend::begin_silence()
{
    quiet = true;
}

void rollback_backend::end_silence()
{
    quiet = false;
    const sound_state &wanted = now_state.sound;
    // Every sample that loops in one of the two records, once.
    SAMPLE *samples[2 * MAX_LOOPING_SOUNDS];
    int count = 0;
    for (const sound_state *s : {&wanted, static_cast<const sound_state *>(&heard)})
        for (const looping_sound &l : s->looping)
            if (l.sample && std::find(samples, samples + count, l.sample) == samples + count)
                samples[count++] = l.sample;
    for (int i = 0; i < count; i++) {
        const looping_sound *want = find_loop(wanted, samples[i]);
        const looping_sound *have = find_loop(heard, samples[i]);
        if (same_loop(want, have))
            continue;
        // A stop ends all voices, so a changed loop is built anew: with one voice heard and two
        // wanted, one stop is followed by two starts. With none wanted, only the stop remains.
        if (have)
            inner().stop_sample(samples[i]);
        for (int v = 0; want && v < want->voices; v++)
            inner().play_sample(samples[i], want->volume, want->pan, want->frequency, true);
    }
    if (wanted.music != heard.music || wanted.music_loops != heard.music_loops) {
        if (wanted.music)
            inner().play_midi(wanted.music, wanted.music_loops);
        else
            inner().stop_midi();
    }
    heard = wanted;
    if (palette_waiting)
        inner().set_palette(waiting_palette);
    palette_waiting = false;
}

void rollback_backend::advance(int64_t by)
{
    game_clock &c = now_state.clock;
    const int64_t until = c.now + by;
    while (c.callback && c.callback_due <= until) {
        // The callback sees the time it was due, not the end of the step: with now 0, due 5 and
        // period 10, advancing by 30 runs it at 5, 15 and 25 and leaves 35 due. The due time moves
        // on before the call, so a callback that installs another does not have the new time
        // overwritten.
        c.now = c.callback_due;
        c.callback_due += c.period;
        c.callback();
    }
    c.now = until;
}

void rollback_backend::rest(int ms)
{
    // Game time moves in silence too, so frames run again meet the same clock; only the real wait
    // is left out.
    advance(int64_t{ms} * GAME_TIME_PER_MS);
    if (quiet)
        return;
    if (!while_resting) {
        inner().rest(ms);
        return;
    }
    for (int left = ms; left > 0; left -= REST_PIECE_MS) {
        inner().rest(left < REST_PIECE_MS ? left : REST_PIECE_MS);
        while_resting();
    }
}

void rollback_backend::install_int(void (*callback)(), int ms)
{
    game_clock &c = now_state.clock;
    // Installing the running callback again keeps its rhythm.
    if (!(c.callback == callback && c.period == int64_t{ms} * GAME_TIME_PER_MS)) {
        c.callback = callback;
        // A period of 0 would never carry callback_due past the end of a step, and advance would
        // not return.
        c.period = ms > 0 ? int64_t{ms} * GAME_TIME_PER_MS : 1;
        c.callback_due = c.now + c.period;
    }
    if (on_install_int)
        on_install_int();
}

void rollback_backend::remove_int(void (*callback)())
{
    if (now_state.clock.callback == callback)
        now_state.clock.callback = nullptr;
}

void rollback_backend::poll_joystick()
{
    if (before_poll)
        before_poll();
    input.show(joy[0]);
}

bool rollback_backend::key_down(int scancode)
{
    return input.key_held(scancode);
}

void rollback_backend::frame_presented()
{
    game_clock &c = now_state.clock;
    if (frame_time > 0) {
        // With frame_time 10 and a frame due at 100: at 95 the clock moves to 100 and the next is
        // due at 110; at 105 the next is still due at 110, so the delay is made up; at 115 the
        // schedule starts afresh and the next is due at 125.
        if (c.now < c.frame_due)
            advance(c.frame_due - c.now);
        else if (c.now - c.frame_due > frame_time)
            c.frame_due = c.now;
        c.frame_due += frame_time;
    }
    if (!quiet)
        inner().frame_presented();
}

void rollback_backend::keep_palette(const RGB *palette)
{
    // Copied, as the caller's colours may change before the silence ends; a later palette replaces
    // this one.
    std::memcpy(waiting_palette, palette, sizeof waiting_palette);
    palette_waiting = true;
}

void rollback_backend::set_palette(const RGB *palette)
{
    if (quiet)
        keep_palette(palette);
    else
        inner().set_palette(palette);
}

void rollback_backend::fade_in(const RGB *palette, int speed)
{
    advance(fade_duration_ms(speed) * GAME_TIME_PER_MS);
    if (quiet)
        keep_palette(palette);
    else
        inner().fade_in(palette, speed);
}

void rollback_backend::fade_out(int speed)
{
    advance(fade_duration_ms(speed) * GAME_TIME_PER_MS);
    if (quiet)
        keep_palette(black_palette);
    else
        inner().fade_out(speed);
}

void rollback_backend::play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop)
{
    if (loop)
        sample_started(now_state.sound, sample, volume, pan, frequency);
    // A sample that does not loop is in neither record, so one played in silence is not made up
    // later.
    if (quiet)
        return;
    if (loop)
        sample_started(heard, sample, volume, pan, frequency);
    inner().play_sample(sample, volume, pan, frequency, loop);
}

void rollback_backend::stop_sample(SAMPLE *sample)
{
    sample_stopped(now_state.sound, sample);
    if (quiet)
        return;
    sample_stopped(heard, sample);
    inner().stop_sample(sample);
}

void rollback_backend::play_midi(MIDI *music, bool loop)
{
    now_state.sound.music = music;
    now_state.sound.music_loops = loop;
    if (quiet)
        return;
    heard.music = music;
    heard.music_loops = loop;
    inner().play_midi(music, loop);
}

void rollback_backend::stop_midi()
{
    now_state.sound.music = nullptr;
    now_state.sound.music_loops = false;
    if (quiet)
        return;
    heard.music = nullptr;
    heard.music_loops = false;
    inner().stop_midi();
}
