#pragma once
// The stand-in for the handheld: everything that touches time, input devices,
// sound and music output, the timer callback, the random seed and leaving the
// process goes through here. Game code draws on bitmaps with Allegro itself,
// but never reads the clock or a device directly.
//
// Two back ends implement it: the desktop one (a real window, the real timer,
// keyboard and gamepad) and the headless one used by the tests (no display,
// a virtual clock, scripted input, a log of everything played).

#include <allegro.h>

#include <cstdio>
#include <string>

// Thrown by a back end when the run has to end from wherever the game is:
// the window's close button on the desktop, or a test script that ran out.
// The entry point catches it and shuts down as "Ende" does.
struct game_left {};

// The handheld's screen: the `screen` bitmap every back end gives the game.
constexpr int HANDHELD_SCREEN_W = 320;
constexpr int HANDHELD_SCREEN_H = 240;

class platform_backend {
public:
    virtual ~platform_backend() = default;

    // Library and devices, in start-up order. Failures are reported by the
    // result where the game cannot go on without the device.
    virtual bool start_library() = 0;
    virtual void install_keyboard() = 0;
    virtual void install_joystick() = 0;
    virtual void install_timer() = 0;
    // Leaves `screen` pointing at a 320x240 8-bit bitmap the game draws on.
    virtual bool open_screen() = 0;
    virtual void install_sound() = 0;
    // Shuts the library down (closes the window, ends all output).
    virtual void stop_library() = 0;
    // Replaces the process with the handheld's launcher; returns only when
    // that could not be done.
    virtual void run_launcher() = 0;

    virtual void rest(int ms) = 0;
    virtual void install_int(void (*callback)(), int ms) = 0;
    virtual void remove_int(void (*callback)()) = 0;

    // Fills joy[0] (one stick, seven buttons) from whatever stands for the pad.
    virtual void poll_joystick() = 0;
    // State of one entry of the keyboard (Allegro KEY_* code).
    virtual bool key_down(int scancode) = 0;

    // Called after a complete frame was copied to `screen`.
    virtual void frame_presented() = 0;
    virtual void set_palette(const RGB *palette) = 0;
    virtual void fade_in(const RGB *palette, int speed) = 0;
    virtual void fade_out(int speed) = 0;

    virtual void set_volume(int digital, int midi) = 0;
    virtual void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) = 0;
    virtual void stop_sample(SAMPLE *sample) = 0;
    virtual void play_midi(MIDI *music, bool loop) = 0;
    virtual void stop_midi() = 0;

    virtual void seed_random() = 0;

    // The game's data is loaded: its ship and palette make the icon the
    // desktop shows for the window. Nothing to do without a window.
    virtual void set_window_icon(BITMAP *ship, const RGB *palette)
    {
        (void)ship;
        (void)palette;
    }

    // Where a data file of the game (veltrano.dat, tbild.pcx) is read from.
    virtual std::string data_path(const char *name) = 0;
};

// A back end wrapped around another that passes every call on: the wrappers
// above it (a seat's input source, the replay's viewer) override only the
// calls they change.
class forwarding_backend : public platform_backend {
public:
    explicit forwarding_backend(platform_backend &wrapped) : to(&wrapped) {}

    // From here on every call not overridden goes to `wrapped` (a recorded
    // online game passes the recorder's calls to its rollback back end).
    void pass_to(platform_backend &wrapped) { to = &wrapped; }
    platform_backend &passing_to() const { return *to; }

    bool start_library() override { return to->start_library(); }
    void install_keyboard() override { to->install_keyboard(); }
    void install_joystick() override { to->install_joystick(); }
    void install_timer() override { to->install_timer(); }
    bool open_screen() override { return to->open_screen(); }
    void install_sound() override { to->install_sound(); }
    void stop_library() override { to->stop_library(); }
    void run_launcher() override { to->run_launcher(); }
    void rest(int ms) override { to->rest(ms); }
    void install_int(void (*callback)(), int ms) override { to->install_int(callback, ms); }
    void remove_int(void (*callback)()) override { to->remove_int(callback); }
    void poll_joystick() override { to->poll_joystick(); }
    bool key_down(int scancode) override { return to->key_down(scancode); }
    void frame_presented() override { to->frame_presented(); }
    void set_palette(const RGB *palette) override { to->set_palette(palette); }
    void fade_in(const RGB *palette, int speed) override { to->fade_in(palette, speed); }
    void fade_out(int speed) override { to->fade_out(speed); }
    void set_volume(int digital, int midi) override { to->set_volume(digital, midi); }
    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override
    {
        to->play_sample(sample, volume, pan, frequency, loop);
    }
    void stop_sample(SAMPLE *sample) override { to->stop_sample(sample); }
    void play_midi(MIDI *music, bool loop) override { to->play_midi(music, loop); }
    void stop_midi() override { to->stop_midi(); }
    void seed_random() override { to->seed_random(); }
    void set_window_icon(BITMAP *ship, const RGB *palette) override { to->set_window_icon(ship, palette); }
    std::string data_path(const char *name) override { return to->data_path(name); }

protected:
    platform_backend &inner() const { return *to; }

private:
    platform_backend *to;   // the back end every call not overridden goes to
};

// Chooses the back end for the rest of the run; the program's entry picks the
// desktop, the test harness picks the headless one.
void platform_select(platform_backend *backend);
platform_backend &platform();

// The calls game code makes. They forward to the chosen back end.
inline void sys_rest(int ms) { platform().rest(ms); }
inline void sys_poll_joystick() { platform().poll_joystick(); }
inline bool sys_key_down(int scancode) { return platform().key_down(scancode); }
inline void sys_set_palette(const RGB *palette) { platform().set_palette(palette); }
inline void sys_fade_in(const RGB *palette, int speed) { platform().fade_in(palette, speed); }
inline void sys_fade_out(int speed) { platform().fade_out(speed); }
// How long a fade at the given speed lasts, as the library's 70 Hz retrace
// counter makes it: the time a back end without a display lets pass for it.
long fade_duration_ms(int speed);
inline void sys_set_volume(int digital, int midi) { platform().set_volume(digital, midi); }
inline void sys_play_midi(MIDI *music, bool loop) { platform().play_midi(music, loop); }
inline void sys_stop_midi() { platform().stop_midi(); }
inline void sys_stop_sample(SAMPLE *sample) { platform().stop_sample(sample); }
inline void sys_install_int(void (*callback)(), int ms) { platform().install_int(callback, ms); }
inline void sys_remove_int(void (*callback)()) { platform().remove_int(callback); }
inline std::string sys_data_path(const char *name) { return platform().data_path(name); }

// Every sample of the game is played centred at its own rate.
inline void sys_play_sample(SAMPLE *sample, int volume, bool loop = false)
{
    platform().play_sample(sample, volume, 127, 1000, loop);
}

// A line for the player, "veltrano: " and `text`: on standard error at once,
// and in the start-up log as well from the moment start-up hands it over
// (the settings' warnings, a window that does not fit, no sound device).
void sys_warn(const std::string &text);
// Where sys_warn writes besides standard error: start-up's log, which gets
// the lines warned before it opened at once; nullptr when the log closes.
void sys_set_warning_log(std::FILE *log);

// The desktop back end (platform/desktop.cpp).
platform_backend *desktop_backend();

// A seed from the clock, as the desktop draws its seeds.
uint32_t clock_seed();
