// The desktop back end: the handheld's 320x240 screen shown in a real window,
// scaled by a whole factor; joystick 0 filled from the keyboard and, where one
// is plugged in, a gamepad; Allegro's own timer, samples and MIDI.

#include "platform/desktop.h"

#include "platform/desktop_signals.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace {

constexpr int MAX_SCALE = 4;
// The window is redrawn at most this often (milliseconds), about 60 times a second.
constexpr int REFRESH_INTERVAL_MS = 16;
// The game runs at 60 frames a second: presented frames are spaced by this period.
constexpr std::chrono::nanoseconds FRAME_PERIOD{1000000000 / 60};

std::atomic<bool> close_requested{false};

void on_close_button()
{
    close_requested = true;
}

struct key_binding {
    int button;     // joystick 0 button it presses
    int scancodes[3];
};

// The handheld's buttons on the keyboard (0 ends a list).
const key_binding KEY_BINDINGS[] = {
    {0, {KEY_D, KEY_SPACE, KEY_ENTER}},       // B
    {1, {KEY_S, KEY_ESC, KEY_BACKSPACE}},     // X
    {2, {KEY_W, 0, 0}},                       // Y
    {3, {KEY_A, 0, 0}},                       // A
    {4, {KEY_R, KEY_LCONTROL, 0}},            // R
    {5, {KEY_L, KEY_RCONTROL, 0}},            // L
    {6, {KEY_TAB, 0, 0}},                     // Click
};

// A gamepad's buttons as Linux numbers them (south, east, west, north, left
// and right shoulder, left stick press), put where the handheld has them:
// B right, X bottom, Y top, A left.
const int PAD_BUTTON_FOR[HANDHELD_BUTTONS] = {1, 0, 3, 2, 5, 4, 9};

} // namespace

int desktop_scale_factor(int desktop_width, int desktop_height)
{
    int factor = MAX_SCALE;
    while (factor > 1 && (HANDHELD_SCREEN_W * factor > desktop_width || HANDHELD_SCREEN_H * factor > desktop_height))
        factor--;
    return factor;
}

void handheld_pad_state::write_to(JOYSTICK_INFO &info) const
{
    static const char *const BUTTON_NAMES[HANDHELD_BUTTONS] = {"B", "X", "Y", "A", "R", "L", "Click"};
    info.flags = JOYFLAG_DIGITAL;
    info.num_sticks = 1;
    info.num_buttons = HANDHELD_BUTTONS;
    JOYSTICK_STICK_INFO &stick = info.stick[0];
    stick.flags = JOYFLAG_DIGITAL;
    stick.num_axis = 2;
    stick.name = "Thumbstick";
    stick.axis[0] = JOYSTICK_AXIS_INFO{0, left, right, "Thumbstick X-axis"};
    stick.axis[1] = JOYSTICK_AXIS_INFO{0, up, down, "Thumbstick Y-axis"};
    for (int i = 0; i < HANDHELD_BUTTONS; i++) {
        info.button[i].b = buttons[i];
        info.button[i].name = BUTTON_NAMES[i];
    }
}

handheld_pad_state pad_state_from_keys(const volatile char *keys)
{
    handheld_pad_state state;
    state.left = keys[KEY_LEFT] != 0;
    state.right = keys[KEY_RIGHT] != 0;
    state.up = keys[KEY_UP] != 0;
    state.down = keys[KEY_DOWN] != 0;
    for (const key_binding &binding : KEY_BINDINGS)
        for (int code : binding.scancodes)
            if (code && keys[code])
                state.buttons[binding.button] = 1;
    return state;
}

handheld_pad_state pad_state_from_gamepad(const JOYSTICK_INFO &pad)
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
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        if (PAD_BUTTON_FOR[i] < pad.num_buttons && pad.button[PAD_BUTTON_FOR[i]].b)
            state.buttons[i] = 1;
    return state;
}

handheld_pad_state &handheld_pad_state::operator|=(const handheld_pad_state &other)
{
    left |= other.left;
    right |= other.right;
    up |= other.up;
    down |= other.down;
    for (int i = 0; i < HANDHELD_BUTTONS; i++)
        buttons[i] |= other.buttons[i];
    return *this;
}

namespace {

class desktop_platform : public platform_backend {
public:
    bool start_library() override { return start_allegro_noting_leave_signals(); }

    void install_keyboard() override { ::install_keyboard(); }

    void install_joystick() override
    {
        // No pad is fine: the keyboard fills joystick 0 on its own.
        has_gamepad = ::install_joystick(JOY_TYPE_AUTODETECT) == 0 && num_joysticks > 0;
        if (has_gamepad)
            gamepad = joy[0];
    }

    void install_timer() override { ::install_timer(); }

    bool open_screen() override
    {
        set_color_depth(8);
        int desktop_width = 0, desktop_height = 0;
        if (get_desktop_resolution(&desktop_width, &desktop_height) != 0) {
            desktop_width = HANDHELD_SCREEN_W;
            desktop_height = HANDHELD_SCREEN_H;
        }
        scale = desktop_scale_factor(desktop_width, desktop_height);
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, HANDHELD_SCREEN_W * scale, HANDHELD_SCREEN_H * scale, 0, 0) != 0) {
            scale = 1;
            if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, HANDHELD_SCREEN_W, HANDHELD_SCREEN_H, 0, 0) != 0)
                return false;
        }
        set_window_title("Veltrano");
        set_close_button_callback(on_close_button);
        display = screen;
        // The game draws on the handheld-sized screen; the window shows it scaled.
        screen = create_bitmap(HANDHELD_SCREEN_W, HANDHELD_SCREEN_H);
        clear_bitmap(screen);
        clear_bitmap(display);
        return true;
    }

    void install_sound() override
    {
        // The music needs a patch set for Allegro's software synth; the build
        // puts one beside the game when the free patches are installed. The
        // synth finds its instruments only with "./": a bare "patches.dat"
        // loads and then plays every note silently.
        if (exists("patches.dat"))
            set_config_string("sound", "patches", "./patches.dat");
        // Without a sound card the silent drivers keep every call harmless.
        if (::install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr) != 0)
            ::install_sound(DIGI_NONE, MIDI_NONE, nullptr);
    }

    void stop_library() override
    {
        if (display) {
            destroy_bitmap(screen);
            screen = display;
            display = nullptr;
        }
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
        ::rest(ms);
        leave_if_closed();
    }

    void install_int(void (*callback)(), int ms) override { ::install_int(callback, ms); }
    void remove_int(void (*callback)()) override { ::remove_int(callback); }

    void poll_joystick() override
    {
        leave_if_closed();
        refresh_display_if_due();
        handheld_pad_state state = pad_state_from_keys(key);
        if (has_gamepad) {
            // joy[0] shows the handheld between polls; the driver gets its own
            // view of the pad back (its sticks and buttons) before it fills it in.
            joy[0] = gamepad;
            ::poll_joystick();
            gamepad = joy[0];
            state |= pad_state_from_gamepad(gamepad);
        }
        state.write_to(joy[0]);
    }

    bool key_down(int scancode) override { return key[scancode] != 0; }

    // A frame is shown no sooner than one period after the one before. The
    // deadline moves on by whole periods, so the pace does not drift; a game
    // that fell more than a period behind starts counting again from now.
    void frame_presented() override
    {
        leave_if_closed();
        auto now = std::chrono::steady_clock::now();
        if (now < next_frame_due)
            std::this_thread::sleep_until(next_frame_due);
        else if (now - next_frame_due > FRAME_PERIOD)
            next_frame_due = now;
        refresh_display();
        next_frame_due += FRAME_PERIOD;
    }

    void set_palette(const RGB *palette) override { ::set_palette(palette); }

    void fade_in(const RGB *palette, int speed) override
    {
        refresh_display();
        ::fade_in(palette, speed);
    }

    void fade_out(int speed) override
    {
        refresh_display();
        ::fade_out(speed);
    }

    void set_volume(int digital, int midi) override { ::set_volume(digital, midi); }

    void play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop) override
    {
        ::play_sample(sample, volume, pan, frequency, loop ? TRUE : FALSE);
    }

    void stop_sample(SAMPLE *sample) override { ::stop_sample(sample); }
    void play_midi(MIDI *music, bool loop) override { ::play_midi(music, loop ? TRUE : FALSE); }
    void stop_midi() override { ::stop_midi(); }

    void seed_random() override { std::srand(static_cast<unsigned>(std::time(nullptr))); }

    // The scaled copy of the handheld screen, also used by the benchmark.
    void refresh_display()
    {
        if (!display)
            return;
        stretch_blit(screen, display, 0, 0, HANDHELD_SCREEN_W, HANDHELD_SCREEN_H, 0, 0, HANDHELD_SCREEN_W * scale,
                     HANDHELD_SCREEN_H * scale);
        last_refresh = std::chrono::steady_clock::now();
    }

private:
    void refresh_display_if_due()
    {
        if (std::chrono::steady_clock::now() - last_refresh >= std::chrono::milliseconds(REFRESH_INTERVAL_MS))
            refresh_display();
    }

    static void leave_if_closed()
    {
        if (close_requested || leave_signal_received())
            throw game_left{};
    }

    BITMAP *display = nullptr;   // the window's own bitmap, `scale` times the handheld screen
    int scale = 1;               // whole-number enlargement of the handheld screen
    bool has_gamepad = false;    // a real pad was found and is OR'ed into joystick 0
    JOYSTICK_INFO gamepad{};     // the pad as the joystick driver describes it
    std::chrono::steady_clock::time_point last_refresh{};
    std::chrono::steady_clock::time_point next_frame_due{};   // earliest moment the next frame may show
};

} // namespace

platform_backend *desktop_backend()
{
    static desktop_platform instance;
    return &instance;
}

void desktop_refresh_display()
{
    static_cast<desktop_platform *>(desktop_backend())->refresh_display();
}
