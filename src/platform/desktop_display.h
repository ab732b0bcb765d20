#pragma once
// The desktop's picture of the handheld screen: a window sized to fit the
// usable desktop, or the whole display (F11, Alt+Enter), the 320x240 screen
// scaled by a whole factor and centred on black.

#include <allegro.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Largest whole enlargement of the window.
constexpr int MAX_WINDOW_SCALE = 4;

// What the desktop offers a window.
struct desktop_area {
    int display_w, display_h;   // the whole display
    int work_w, work_h;         // the window manager's work area (less its panels); 0 without a window manager
    int frame_w, frame_h;       // what the window manager's frame adds: borders, title bar
};

// Largest whole scale, 1 to `limit`, whose window and frame fit the work area
// (the whole display, frameless, where there is no window manager).
int window_scale(const desktop_area &area, int limit = MAX_WINDOW_SCALE);
// The window's scale for a scale asked for (0: the largest that fits, up to
// 4); more than fits is capped, and `capped` says so.
int chosen_window_scale(const desktop_area &area, int asked, bool &capped);
// Largest whole scale, at least 1, at which 320x240 fits a w x h display.
int fullscreen_scale(int width, int height);
// Asks the X server for the work area and the frame a window gets, for a
// display of the given size.
desktop_area query_desktop_area(int display_w, int display_h);

// The fullscreen keys, F11 and Alt+Enter, seen in Allegro's raw key stream
// (its keyboard thread). Enter pressed with Alt stays the shortcut's until it
// is let go, so it presses no handheld button.
//
// Switching the display moves the keyboard focus: the library lets go of every
// key, and a key still held comes again when the keyboard repeats it. Key
// events during a switch are not the player's, so they are ignored; the keys
// are watched as the X server holds them instead (switch_key_watch), so that
// a press during the switch is acted on after it, and afterwards they are
// taken as the X server says they stand.
// The fullscreen keys as the X server holds them, whichever window has the focus.
struct physical_keys {
    bool f11 = false, enter = false, alt = false;
};

class fullscreen_keys {
public:
    // One raw scancode, bit 7 set when the key is let go; `alt_held`: either
    // Alt key is down (as the library sees it, so a focus change clears it).
    void on_scancode(int scancode, bool alt_held);
    // True when an odd number of toggles was asked for since the last call.
    bool take_toggle();
    // Enter is held as part of Alt+Enter.
    bool enter_taken() const { return enter_is_shortcut; }
    // From a display switch on, key events are ignored ...
    void begin_switch() { switching = true; }
    // ... and the keys are looked at as they stand instead: a key that went
    // down since the last look is a press (F11, or Enter with Alt held) ...
    void on_physical_keys(const physical_keys &now);
    // ... until the keys are taken as they stand now, F11 gone down since the
    // last look a press too.
    void end_switch(bool f11_down, bool enter_down);

private:
    std::atomic<int> toggles{0};                  // toggle requests not yet taken
    std::atomic<bool> switching{false};           // a display switch is under way
    std::atomic<bool> f11_held{false};            // so that a held F11 toggles once
    std::atomic<bool> enter_held{false};          // so that a held Enter toggles at most once
    std::atomic<bool> enter_is_shortcut{false};   // Enter went down with Alt and is not let go yet
};

// The window's class as docks and task switchers match it with the menu
// entry (its StartupWMClass): instance name and class name.
constexpr const char *WINDOW_CLASS_NAME = "veltrano";
constexpr const char *WINDOW_CLASS = "Veltrano";
// Sizes of the window's icon, in pixels.
constexpr int WINDOW_ICON_SIZES[] = {16, 32, 48, 64};

// Names the library's window with the game's class; the library reads it when
// it makes its window, so this comes before allegro_init.
void name_window_class();

// Whether F11 and Enter are held on the keyboard now, as the X server says.
void physical_fullscreen_keys(bool &f11_down, bool &enter_down);

// While a display switch runs, a thread of its own looks at the fullscreen
// keys on the X server every few milliseconds and hands them to `keys`
// (on_physical_keys): the game's thread is inside the library's mode change
// then, and the library's key events are not the player's.
class switch_key_watch {
public:
    ~switch_key_watch() { stop(); }
    void start(fullscreen_keys &keys);
    void stop();

private:
    std::thread thread;
    std::atomic<bool> running{false};
};

// The window or fullscreen picture. Allegro's `screen` is the handheld's
// 320x240 bitmap the game draws on; this holds the real display bitmap.
class desktop_display {
public:
    // Opens the display at start: fullscreen, or the window `asked_scale`
    // times as big (0: as big as the work area allows, up to 4). A scale
    // that does not fit is capped, with a line naming where it was asked
    // for (`asked_as`, "--scale 9"; the number itself when empty).
    bool open(bool full, int asked_scale, const std::string &asked_as = "");
    // Window to fullscreen and back; what is on screen and the palette stay.
    void toggle_fullscreen();
    // Copies the handheld screen, scaled and centred, to the display.
    void show();
    // The window's icon, from the game's ship; kept for every later mode.
    void set_icon(BITMAP *ship, const RGB *palette);
    // The window's title ("Veltrano" until set); kept for every later mode.
    void set_title(const std::string &text);
    // Gives `screen` back to the library before it shuts down.
    void close();

    bool is_open() const { return display != nullptr; }
    bool is_fullscreen() const { return fullscreen; }

private:
    bool set_mode(bool full);
    // Puts the process id, the icon and the title on the library's window.
    void mark_window() const;
    // Calls `call` with each of the library's windows (an X Window id).
    void for_each_window(const std::function<void(unsigned long window)> &call) const;

    BITMAP *display = nullptr;   // the library's own screen: the window or the whole display
    BITMAP *handheld = nullptr;  // the 320x240 screen the game draws on, Allegro's `screen` while open
    int scale = 1;               // whole-number enlargement of the handheld screen
    int left = 0, top = 0;       // where the picture starts on the display
    bool fullscreen = false;     // the display covers the whole screen
    int window_scale_chosen = 1; // the window's scale, kept for coming back from fullscreen
    std::vector<unsigned long> icon;   // _NET_WM_ICON values; empty until the game's data is loaded
    std::string title = "Veltrano";    // the window's title
};
