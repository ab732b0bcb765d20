// The desktop back end: the handheld's 320x240 screen shown in a real window,
// scaled by a whole factor; joystick 0 filled from the keyboard and, where one
// is plugged in, a gamepad; Allegro's own timer, samples and MIDI.

#include "platform/desktop.h"

#include "platform/desktop_display.h"
#include "platform/desktop_signals.h"
#include "platform/viewer.h"

#include <allegro/internal/aintern.h>
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// The window is redrawn at most this often (milliseconds), about 60 times a second.
constexpr int REFRESH_INTERVAL_MS = 16;
// The game runs at 60 frames a second: presented frames are spaced by this period.
constexpr std::chrono::nanoseconds FRAME_PERIOD{1000000000 / 60};
// Longer rests are slept in slices of this many milliseconds, so that the
// fullscreen keys work during them too.
constexpr int REST_SLICE_MS = 10;
// After a display switch the keyboard focus moves; the key events that come
// with it are in well within this time.
constexpr std::chrono::milliseconds SWITCH_SETTLE_TIME{150};

std::atomic<bool> close_requested{false};

// The player's choices and where the data is, from the room above.
desktop_hooks hooks;

std::string data_file_path(const char *name)
{
    return hooks.data_path ? hooks.data_path(name) : std::string(name);
}

void on_close_button()
{
    close_requested = true;
}

fullscreen_keys display_keys;

// Allegro's keyboard thread hands every raw key here.
void on_raw_key(int scancode)
{
    display_keys.on_scancode(scancode, key[KEY_ALT] || key[KEY_ALTGR]);
}

// The viewer's keys as they were typed, taken in turn by the game's thread.
class viewer_key_queue {
public:
    void push(viewer_key pressed)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A viewer who types faster than the game looks loses the surplus.
        if (count == CAPACITY)
            return;
        keys[(first + count) % CAPACITY] = pressed;
        count++;
    }
    viewer_key take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (count == 0)
            return viewer_key::none;
        viewer_key taken = keys[first];
        first = (first + 1) % CAPACITY;
        count--;
        return taken;
    }

private:
    static constexpr int CAPACITY = 32;
    std::mutex mutex;
    viewer_key keys[CAPACITY] = {};
    int first = 0;   // the oldest key kept
    int count = 0;   // keys kept
};

viewer_key_queue viewer_keys;
// The viewer's keys are taken from the keyboard (desktop_viewer was asked for).
std::atomic<bool> viewer_watching{false};

// Allegro's keyboard thread hands every typed key here while a viewer watches;
// the key still goes into the library's buffer.
int on_typed_key(int character, int *scancode)
{
    viewer_key pressed = viewer_key_typed(character, scancode ? *scancode : 0);
    if (pressed != viewer_key::none)
        viewer_keys.push(pressed);
    return character;
}

// ALSA's own complaints (no card, no device) are not for the player's terminal.
void quiet_alsa(const char *, int, const char *, int, const char *, ...) {}

} // namespace

handheld_pad_state pad_state_from_keys(const volatile char *keys, const control_map &controls)
{
    handheld_pad_state state;
    state.left = any_key_held(keys, controls.keys[CONTROL_LEFT]);
    state.right = any_key_held(keys, controls.keys[CONTROL_RIGHT]);
    state.up = any_key_held(keys, controls.keys[CONTROL_UP]);
    state.down = any_key_held(keys, controls.keys[CONTROL_DOWN]);
    for (int c = CONTROL_B; c <= CONTROL_CLICK; c++)
        if (any_key_held(keys, controls.keys[c]))
            state.buttons[control_button(c)] = 1;
    return state;
}

handheld_pad_state pad_state_from_gamepad(const JOYSTICK_INFO &pad, const control_map &controls)
{
    handheld_pad_state state;
    // Any stick or hat of the pad steers; the handheld has only one.
    for (int s = 0; s < pad.num_sticks; s++) {
        const JOYSTICK_STICK_INFO &stick = pad.stick[s];
        if (stick.num_axis > 0) {
            state.left |= stick.axis[0].d1 != 0;
            state.right |= stick.axis[0].d2 != 0;
        }
        if (stick.num_axis > 1) {
            state.up |= stick.axis[1].d1 != 0;
            state.down |= stick.axis[1].d2 != 0;
        }
    }
    for (int i = 0; i < HANDHELD_BUTTONS; i++) {
        int number = controls.pad_button[i];
        if (number >= 0 && number < pad.num_buttons && pad.button[number].b)
            state.buttons[i] = 1;
    }
    return state;
}

viewer_key viewer_key_typed(int character, int scancode)
{
    if (scancode == KEY_ESC)
        return viewer_key::leave;
    // A key the library found no character for counts by where it sits.
    if (character == 0) {
        switch (scancode) {
        case KEY_SPACE:
            return viewer_key::pause;
        case KEY_STOP:
            return viewer_key::step;
        case KEY_PLUS_PAD:
            return viewer_key::faster;
        case KEY_MINUS:
        case KEY_MINUS_PAD:
            return viewer_key::slower;
        default:
            return viewer_key::none;
        }
    }
    switch (character) {
    case ' ':
        return viewer_key::pause;
    case '.':
        return viewer_key::step;
    case '+':
    case '=':
        return viewer_key::faster;
    case '-':
        return viewer_key::slower;
    default:
        return viewer_key::none;
    }
}

int player_volume(int volume, int level)
{
    return volume * level / FULL_VOLUME;
}

namespace {

// The pad whose record the driver must get back before it is shut down.
gamepad_record *record_to_hand_back = nullptr;

// Run by allegro_exit before the joystick driver is removed: installed after
// the driver, it comes first (the library runs its shutdown steps newest first).
void hand_back_before_shutdown()
{
    gamepad_record *pad = record_to_hand_back;
    record_to_hand_back = nullptr;
    if (pad)
        pad->hand_back();
}

} // namespace

bool gamepad_record::install()
{
    found = ::install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
    if (!found)
        return false;
    record = joy[0];
    record_to_hand_back = this;
    _add_exit_func(hand_back_before_shutdown, "hand the joystick driver its record back");
    return true;
}

handheld_pad_state gamepad_record::poll(const control_map &controls)
{
    if (!found)
        return handheld_pad_state{};
    joy[0] = record;
    ::poll_joystick();
    record = joy[0];
    return pad_state_from_gamepad(record, controls);
}

void gamepad_record::hand_back()
{
    if (found)
        joy[0] = record;
}

namespace {

class desktop_platform : public platform_backend {
public:
    bool start_library() override
    {
        name_window_class();
        if (!start_allegro_noting_leave_signals())
            return false;
        if (hooks.choices)
            settings = hooks.choices();
        return true;
    }

    void install_keyboard() override
    {
        ::install_keyboard();
        keyboard_lowlevel_callback = on_raw_key;
        if (viewer_watching)
            keyboard_ucallback = on_typed_key;
    }

    void install_joystick() override
    {
        // No pad is fine: the keyboard fills joystick 0 on its own.
        gamepad.install();
    }

    void install_timer() override { ::install_timer(); }

    bool open_screen() override
    {
        if (!display.open(settings.fullscreen, settings.scale, settings.scale_asked))
            return false;
        set_close_button_callback(on_close_button);
        return true;
    }

    void install_sound() override
    {
        // The music needs a patch set for Allegro's software synth; the build
        // puts one beside the game when the free patches are installed. The
        // synth finds its instruments only with "./": a bare "patches.dat"
        // loads and then plays every note silently.
        std::string patches = data_file_path("patches.dat");
        if (patches.find('/') == std::string::npos)
            patches = "./" + patches;
        // Given as an override: a value set with set_config_string would be
        // saved into an allegro.cfg beside the program, in the install prefix.
        if (exists(patches.c_str())) {
            std::string config = "[sound]\npatches = " + patches + "\n";
            override_config_data(config.c_str(), static_cast<int>(config.size()));
        }
        // Without a sound card the silent drivers keep every call harmless,
        // and one line of ours says so instead of ALSA's.
        snd_lib_error_set_handler(quiet_alsa);
        if (::install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0)
            ::install_sound(DIGI_NONE, MIDI_NONE, nullptr);
        if (!digi_driver || digi_driver->id == DIGI_NONE)
            sys_warn("no sound device, playing without sound");
    }

    void stop_library() override
    {
        keyboard_lowlevel_callback = nullptr;
        keyboard_ucallback = nullptr;
        display.close();
        allegro_exit();
    }

    void run_launcher() override
    {
        if (chdir("/usr/gp2x") != 0) {
            // Nothing to do: the exec below fails as well and the game ends.
        }
        execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char *>(nullptr));
    }

    void rest(int ms) override
    {
        leave_if_closed();
        if (ms >= REFRESH_INTERVAL_MS)
            refresh_display();
        else
            refresh_display_if_due();
        rest_in_slices(paced_ms(ms));
        leave_if_closed();
    }

    void install_int(void (*callback)(), int ms) override { ::install_int(callback, ms); }
    void remove_int(void (*callback)()) override { ::remove_int(callback); }

    void poll_joystick() override
    {
        leave_if_closed();
        switch_display_if_asked();
        refresh_display_if_due();
        // Enter held as part of Alt+Enter presses no button.
        char keys[KEY_MAX];
        std::copy(key, key + KEY_MAX, keys);
        if (display_keys.enter_taken())
            keys[KEY_ENTER] = 0;
        handheld_pad_state state = pad_state_from_keys(keys, settings.controls);
        state |= gamepad.poll(settings.controls);
        state.write_to(joy[0]);
    }

    // The duel's four keys are whichever keys the settings give them.
    bool key_down(int scancode) override { return duel_key_held(key, settings.controls, scancode); }

    // A frame is shown no sooner than one period after the one before. The
    // deadline moves on by whole periods, so the pace does not drift; a game
    // that fell more than a period behind starts counting again from now.
    void frame_presented() override
    {
        leave_if_closed();
        switch_display_if_asked();
        const std::chrono::nanoseconds period = FRAME_PERIOD * pace_den / pace_num;
        auto now = std::chrono::steady_clock::now();
        if (now < next_frame_due)
            std::this_thread::sleep_until(next_frame_due);
        else if (now - next_frame_due > period)
            next_frame_due = now;
        // Faster than the normal pace the window is redrawn no more often than at it.
        if (pace_num > pace_den)
            refresh_display_if_due();
        else
            refresh_display();
        next_frame_due += period;
    }

    void set_palette(const RGB *palette) override { ::set_palette(palette); }

    void fade_in(const RGB *palette, int speed) override { fade(black_palette, palette, speed); }

    void fade_out(int speed) override
    {
        PALETTE now;
        get_palette(now);
        fade(now, black_palette, speed);
    }

    // The player's volumes scale the game's own: the music's through the MIDI
    // volume, the effects' sample by sample (the software synth plays the
    // music on the same voices, so the digital volume would turn both down).
    // At 0 either is silent.
    void set_volume(int digital, int midi) override
    {
        volume_digital = digital;
        ::set_volume(digital, player_volume(midi, settings.music));
    }

    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override
    {
        ::play_sample(sample, player_volume(volume, settings.effects), pan, frequency, loop ? TRUE : FALSE);
    }

    void stop_sample(SAMPLE *sample) override { ::stop_sample(sample); }
    void play_midi(MIDI *music, bool loop) override { ::play_midi(music, loop ? TRUE : FALSE); }
    void stop_midi() override { ::stop_midi(); }

    void seed_random() override { std::srand(clock_seed()); }

    void set_window_icon(BITMAP *ship, const RGB *palette) override { display.set_icon(ship, palette); }

    std::string data_path(const char *name) override { return data_file_path(name); }

    // The viewer's wait: the window shown and alive, the sound quiet, until a viewer key comes.
    viewer_key wait_for_viewer_key()
    {
        viewer_key pressed = viewer_keys.take();
        if (pressed != viewer_key::none)
            return pressed;
        refresh_display();
        midi_pause();
        ::set_volume(0, -1);
        struct sound_back {
            int digital;
            ~sound_back()
            {
                ::set_volume(digital, -1);
                midi_resume();
            }
        } resume{volume_digital};
        for (;;) {
            leave_if_closed();
            switch_display_if_asked();
            refresh_display_if_due();
            pressed = viewer_keys.take();
            if (pressed != viewer_key::none)
                break;
            ::rest(REST_SLICE_MS);
        }
        // The frames go on from now, not from before the wait.
        next_frame_due = std::chrono::steady_clock::now();
        return pressed;
    }

    void set_pace(int num, int den)
    {
        if (num > 0 && den > 0) {
            pace_num = num;
            pace_den = den;
        }
    }

    void set_title(const std::string &title) { display.set_title(title); }

    // The scaled copy of the handheld screen, also used by the benchmark.
    void refresh_display()
    {
        display.show();
        last_refresh = std::chrono::steady_clock::now();
    }

private:
    // The next start opens the way the player last switched to.
    void remember_fullscreen()
    {
        if (hooks.fullscreen_switched)
            hooks.fullscreen_switched(display.is_fullscreen());
    }

    // F11 or Alt+Enter since the last look: window to fullscreen or back.
    void switch_display_if_asked()
    {
        auto now = std::chrono::steady_clock::now();
        if (display_keys.take_toggle()) {
            display_keys.begin_switch();
            key_watch.start(display_keys);
            try {
                display.toggle_fullscreen();
            } catch (...) {
                key_watch.stop();
                throw;
            }
            remember_fullscreen();
            last_refresh = now = std::chrono::steady_clock::now();
            switch_settled = now + SWITCH_SETTLE_TIME;
            switching = true;
        } else if (switching && now >= switch_settled) {
            key_watch.stop();
            bool f11_down, enter_down;
            physical_fullscreen_keys(f11_down, enter_down);
            display_keys.end_switch(f11_down, enter_down);
            switching = false;
        }
    }

    // A long rest is slept in slices, with the fullscreen keys working in between.
    void rest_in_slices(int ms)
    {
        if (ms <= REST_SLICE_MS) {
            ::rest(ms);
            return;
        }
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            ::rest(static_cast<unsigned>(std::min<long long>(left.count(), REST_SLICE_MS)));
            switch_display_if_asked();
        }
    }

    // Allegro's fade, step for step on its 70 Hz retrace count (1.83 s at
    // speed 1), with the fullscreen keys working in between.
    void fade(const RGB *from, const RGB *to, int speed)
    {
        refresh_display();
        PALETTE step;
        int start = retrace_count, shown = -1, level;
        while ((level = (retrace_count - start) * speed * pace_num / (2 * pace_den)) < 64) {
            if (level != shown) {
                fade_interpolate(from, to, step, level, 0, PAL_SIZE - 1);
                ::set_palette(step);
                shown = level;
            }
            ::rest(1);
            switch_display_if_asked();
        }
        ::set_palette(to);
    }

    void refresh_display_if_due()
    {
        if (std::chrono::steady_clock::now() - last_refresh >= std::chrono::milliseconds(REFRESH_INTERVAL_MS))
            refresh_display();
    }

    // A rest of the game at the pace asked for.
    int paced_ms(int ms) const { return ms * pace_den / pace_num; }

    static void leave_if_closed()
    {
        if (close_requested || leave_signal_received())
            throw game_left{};
    }

    desktop_choices settings;    // the player's choices for this run
    desktop_display display;     // the window or the whole display, showing the handheld screen scaled
    gamepad_record gamepad;      // a real pad, where one was found, OR'ed into joystick 0
    std::chrono::steady_clock::time_point last_refresh{};
    bool switching = false;                                   // the keys still settle after a display switch
    switch_key_watch key_watch;                               // the keys as the X server holds them meanwhile
    std::chrono::steady_clock::time_point switch_settled{};   // when they have
    std::chrono::steady_clock::time_point next_frame_due{};   // earliest moment the next frame may show
    int pace_num = 1, pace_den = 1;   // frames, rests and fades go at pace_num/pace_den times the normal pace
    int volume_digital = 255;         // the effects' volume last given to the library, for after the viewer's wait
};

// The desktop's viewer: the keys from the queue, the rest from the back end.
class desktop_viewer_device : public viewer_device {
public:
    explicit desktop_viewer_device(desktop_platform &desktop) : desktop(desktop) {}
    viewer_key next_key() override { return viewer_keys.take(); }
    viewer_key wait_key() override { return desktop.wait_for_viewer_key(); }
    void set_pace(int num, int den) override { desktop.set_pace(num, den); }
    void set_title(const std::string &title) override { desktop.set_title(title); }

private:
    desktop_platform &desktop;
};

} // namespace

void desktop_set_hooks(const desktop_hooks &given)
{
    hooks = given;
}

platform_backend *desktop_backend()
{
    static desktop_platform instance;
    return &instance;
}

viewer_device &desktop_viewer()
{
    static desktop_viewer_device viewer(*static_cast<desktop_platform *>(desktop_backend()));
    viewer_watching = true;
    return viewer;
}

void desktop_refresh_display()
{
    static_cast<desktop_platform *>(desktop_backend())->refresh_display();
}
