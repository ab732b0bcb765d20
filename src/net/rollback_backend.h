#pragma once
// A back end around another for a game that rolls frames back: it keeps the
// game's own clock and runs the energy tick on it, answers the polls from the
// input the frame is given, and re-runs frames silently.
//
// The game's clock counts the game's own time, not the wall's: the rests the
// game takes, its fades, and the wait before each presented frame that the
// desktop's pace of 60 frames a second makes (a frame is shown no sooner than
// 1/60 s after the one before; one that comes later starts the count again).
// The interval callback the game installs (the duel's energy tick) is not
// handed to the wrapped back end's timer: it runs on this clock, on the
// game's thread, at the moment of the rest or the wait that reaches its time.
// So the tick falls at the same point of the game whether a frame is shown or
// re-run, on either machine of a network game. On a desktop that keeps its
// pace it falls where the timer thread would put it, a frame's work later at
// most.
//
// While silent, nothing reaches the wrapped back end: no frame is shown, no
// sound or tune played or stopped, no palette set, no rest taken; the clock
// moves on all the same. The looping sounds, the tune and the palette the
// game asked for meanwhile are kept, and when the silence ends the wrapped
// back end is brought to them: a re-run that stopped an engine sound that was
// still playing stops it then.

#include "platform/input_word.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>

// Game time in 1/60000 s: a millisecond is 60, a frame at 60 a second 1000.
constexpr int64_t GAME_TIME_PER_MS = 60;
// The desktop's pace: a frame is shown no sooner than this after the one before.
constexpr int64_t DESKTOP_FRAME_TIME = 1000;
// Samples that can loop at once (the duel loops one, the engine).
constexpr int MAX_LOOPING_SOUNDS = 4;

// The game's clock and the interval callback that runs on it.
struct game_clock {
    int64_t now = 0;                 // game time since the back end began
    int64_t frame_due = 0;           // the earliest time the next frame is shown at
    void (*callback)() = nullptr;    // the interval callback installed (the energy tick), or null
    int64_t period = 0;              // its period
    int64_t callback_due = 0;        // when it runs next
};

// A sample the game started looping and has not stopped.
struct looping_sound {
    SAMPLE *sample = nullptr;        // the sample, null for a free entry
    int volume = 0, pan = 0, frequency = 0;   // as it was last started
    int voices = 0;                  // times started since it was last stopped
};

// What the game has asked to hear: the looping samples and the tune.
struct sound_state {
    looping_sound looping[MAX_LOOPING_SOUNDS];   // free entries have no sample
    MIDI *music = nullptr;           // the tune started and not stopped, or null
    bool music_loops = false;        // it was started to loop
};

// The back end's part of a rollback: taken and put back beside the game's state.
struct rollback_backend_state {
    game_clock clock;                // the game's clock and the tick's timing
    sound_state sound;               // what the game has asked to hear
};

class rollback_backend : public forwarding_backend {
public:
    // `frame_time`: the pace the clock keeps for presented frames (0: the
    // clock moves by rests and fades only, as the headless back end's does).
    explicit rollback_backend(platform_backend &wrapped, int64_t frame_time = DESKTOP_FRAME_TIME);

    // The input the next poll gives the game.
    input_word input;
    // Called at the start of every poll, before the input is written to
    // joy[0]: where a rollback session looks at its frames.
    std::function<void()> before_poll;
    // Called when the game installs its interval callback (each duel fight's set-up).
    std::function<void()> on_install_int;
    // When set, a rest that reaches the wrapped back end is taken in pieces of
    // at most REST_PIECE_MS, with this called after each: a network game
    // keeps talking to the other machine through the match's long pauses.
    std::function<void()> while_resting;
    static constexpr int REST_PIECE_MS = 10;

    rollback_backend_state state() const;
    void restore(const rollback_backend_state &state);
    // A digest of state() that does not depend on where the game's objects lie in memory.
    uint64_t state_digest() const;

    void begin_silence();
    // Brings the wrapped back end to the sounds, tune and palette the game asked for.
    void end_silence();
    bool silent() const { return quiet; }

    const game_clock &clock() const { return now_state.clock; }
    platform_backend &wrapped() { return inner(); }

    void rest(int ms) override;
    void install_int(void (*callback)(), int ms) override;
    void remove_int(void (*callback)()) override;

    void poll_joystick() override;
    bool key_down(int scancode) override;

    void frame_presented() override;
    void set_palette(const RGB *palette) override;
    void fade_in(const RGB *palette, int speed) override;
    void fade_out(int speed) override;

    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override;
    void stop_sample(SAMPLE *sample) override;
    void play_midi(MIDI *music, bool loop) override;
    void stop_midi() override;
    // The calls not named here (start-up, the volume, the icon, the data
    // paths) go straight on to the wrapped back end.

private:
    // Moves the clock on, running the callback at each of its times on the way.
    void advance(int64_t by);
    // The palette the game asked for while silent, set when the silence ends.
    void keep_palette(const RGB *palette);

    int64_t frame_time;
    rollback_backend_state now_state;  // the clock and what the game asked to hear
    sound_state heard;                 // what the wrapped back end was told to play
    bool quiet = false;                // re-running: nothing reaches the wrapped back end
    bool palette_waiting = false;      // a palette was asked for while silent
    PALETTE waiting_palette;           // the last one
};
