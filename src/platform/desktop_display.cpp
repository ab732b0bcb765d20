// The window, fullscreen, and the work area the window has to fit.

#include "platform/desktop_display.h"

#include "platform/platform.h"
#include "platform/ship_icon.h"

#include <xalleg.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// What a window manager that does not say how big its frames are is taken to
// add: a title bar and thin borders.
constexpr int GUESSED_FRAME_W = 8;
constexpr int GUESSED_FRAME_H = 40;
// How long a window manager gets to say how big its frames are.
constexpr std::chrono::milliseconds FRAME_ANSWER_WAIT{250};

int largest_scale(int width, int height, int limit)
{
    int factor = 1;
    while (factor < limit && HANDHELD_SCREEN_W * (factor + 1) <= width && HANDHELD_SCREEN_H * (factor + 1) <= height)
        factor++;
    return factor;
}

// A CARDINAL list property of a window; the number of values read.
int read_cardinals(Display *x, Window window, const char *name, long *values, int wanted)
{
    Atom property = XInternAtom(x, name, True);
    if (property == None)
        return 0;
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(x, window, property, 0, wanted, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data)
        return 0;
    int read = 0;
    if (type == XA_CARDINAL && format == 32)
        for (; read < wanted && read < static_cast<int>(count); read++)
            values[read] = reinterpret_cast<long *>(data)[read];
    XFree(data);
    return read;
}

// Asks the window manager, with a window of our own that is never shown, how
// big the frame of a new window will be (left, right, top, bottom).
bool ask_frame_extents(Display *x, long extents[4])
{
    Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    Window root = DefaultRootWindow(x);
    Window probe = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(x, probe, PropertyChangeMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(x);
    bool answered = false;
    auto give_up_at = std::chrono::steady_clock::now() + FRAME_ANSWER_WAIT;
    while (!answered && std::chrono::steady_clock::now() < give_up_at) {
        if (read_cardinals(x, probe, "_NET_FRAME_EXTENTS", extents, 4) == 4)
            answered = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XDestroyWindow(x, probe);
    return answered;
}

// _NET_WM_PID with the machine it means something on, and _NET_WM_ICON where
// there is an icon yet.
void mark_one_window(Display *x, Window window, const std::vector<unsigned long> &icon)
{
    long pid = static_cast<long>(getpid());
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine;
        char *name = host;
        if (XStringListToTextProperty(&name, 1, &machine)) {
            XSetWMClientMachine(x, window, &machine);
            XFree(machine.value);
        }
    }
    if (!icon.empty())
        XChangeProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(icon.data()), static_cast<int>(icon.size()));
}

// The window's title, in UTF-8 for the window managers that read
// _NET_WM_NAME and in their text encoding for those that read WM_NAME (the
// library's own WM_NAME knows no more than Latin-1).
void name_one_window(Display *x, Window window, const std::string &title)
{
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False), XInternAtom(x, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(title.data()),
                    static_cast<int>(title.size()));
    char *text = const_cast<char *>(title.c_str());
    XTextProperty name;
    if (Xutf8TextListToTextProperty(x, &text, 1, XStdICCTextStyle, &name) >= Success) {
        XSetWMName(x, window, &name);
        XFree(name.value);
    }
}

// The title goes on the managed window alone, where the library puts its
// own: a window finder looking for the game by its title finds one window.
void name_managed_window(Display *x, const std::string &title)
{
    if (_xwin.wm_window != None)
        name_one_window(x, _xwin.wm_window, title);
}

} // namespace

int window_scale(const desktop_area &area, int limit)
{
    if (area.work_w <= 0 || area.work_h <= 0)
        return largest_scale(area.display_w, area.display_h, limit);
    return largest_scale(area.work_w - area.frame_w, area.work_h - area.frame_h, limit);
}

int chosen_window_scale(const desktop_area &area, int asked, bool &capped)
{
    capped = false;
    if (asked <= 0)
        return window_scale(area);
    int fits = window_scale(area, asked);
    capped = fits < asked;
    return fits;
}

int fullscreen_scale(int width, int height)
{
    return largest_scale(width, height, 1 << 20);
}

desktop_area query_desktop_area(int display_w, int display_h)
{
    desktop_area area{display_w, display_h, 0, 0, 0, 0};
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return area;
    Window root = DefaultRootWindow(x);
    long desktop = 0;
    read_cardinals(x, root, "_NET_CURRENT_DESKTOP", &desktop, 1);
    // _NET_WORKAREA holds x, y, width, height for each virtual desktop.
    long work[4 * 32];
    int values = read_cardinals(x, root, "_NET_WORKAREA", work, 4 * 32);
    if (desktop < 0 || 4 * desktop + 4 > values)
        desktop = 0;
    if (values >= 4) {
        area.work_w = static_cast<int>(work[4 * desktop + 2]);
        area.work_h = static_cast<int>(work[4 * desktop + 3]);
        long extents[4];
        if (ask_frame_extents(x, extents)) {
            area.frame_w = static_cast<int>(extents[0] + extents[1]);
            area.frame_h = static_cast<int>(extents[2] + extents[3]);
        } else {
            area.frame_w = GUESSED_FRAME_W;
            area.frame_h = GUESSED_FRAME_H;
        }
    }
    XCloseDisplay(x);
    return area;
}

namespace {

physical_keys query_fullscreen_keys(Display *x)
{
    char keys[32];
    XQueryKeymap(x, keys);
    auto down = [&](KeySym symbol) {
        KeyCode code = XKeysymToKeycode(x, symbol);
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    physical_keys now;
    now.f11 = down(XK_F11);
    now.enter = down(XK_Return);
    now.alt = down(XK_Alt_L) || down(XK_Alt_R);
    return now;
}

// How often a switch's watch looks at the keys: a press is longer.
constexpr std::chrono::milliseconds SWITCH_WATCH_INTERVAL{4};

} // namespace

void physical_fullscreen_keys(bool &f11_down, bool &enter_down)
{
    f11_down = enter_down = false;
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return;
    const physical_keys now = query_fullscreen_keys(x);
    f11_down = now.f11;
    enter_down = now.enter;
    XCloseDisplay(x);
}

void switch_key_watch::start(fullscreen_keys &keys)
{
    stop();
    // A connection of the watch's own: the library's is busy with the switch.
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return;
    running = true;
    thread = std::thread([this, x, &keys] {
        while (running) {
            keys.on_physical_keys(query_fullscreen_keys(x));
            std::this_thread::sleep_for(SWITCH_WATCH_INTERVAL);
        }
        XCloseDisplay(x);
    });
}

void switch_key_watch::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void fullscreen_keys::on_scancode(int scancode, bool alt_held)
{
    if (switching)
        return;
    bool pressed = (scancode & 0x80) == 0;
    switch (scancode & 0x7f) {
    case KEY_F11:
        // A key held down comes again and again: only its first press counts.
        if (pressed && !f11_held)
            toggles++;
        f11_held = pressed;
        break;
    case KEY_ENTER:
        if (pressed && alt_held && !enter_held) {
            toggles++;
            enter_is_shortcut = true;
        }
        if (!pressed)
            enter_is_shortcut = false;
        enter_held = pressed;
        break;
    default:
        break;
    }
}

void fullscreen_keys::on_physical_keys(const physical_keys &now)
{
    if (!switching)
        return;
    if (now.f11 && !f11_held)
        toggles++;
    f11_held = now.f11;
    if (now.enter && now.alt && !enter_held) {
        toggles++;
        enter_is_shortcut = true;
    }
    if (!now.enter)
        enter_is_shortcut = false;
    enter_held = now.enter;
}

void fullscreen_keys::end_switch(bool f11_down, bool enter_down)
{
    if (f11_down && !f11_held)
        toggles++;
    f11_held = f11_down;
    enter_held = enter_down;
    if (!enter_down)
        enter_is_shortcut = false;
    switching = false;
}

bool fullscreen_keys::take_toggle()
{
    return toggles.exchange(0) % 2 == 1;
}

bool desktop_display::open(bool full, int asked_scale, const std::string &asked_as)
{
    set_color_depth(8);
    int display_w = 0, display_h = 0;
    if (get_desktop_resolution(&display_w, &display_h) != 0) {
        display_w = HANDHELD_SCREEN_W;
        display_h = HANDHELD_SCREEN_H;
    }
    bool capped;
    window_scale_chosen = chosen_window_scale(query_desktop_area(display_w, display_h), asked_scale, capped);
    if (capped)
        sys_warn((asked_as.empty() ? "scale " + std::to_string(asked_scale) : asked_as) +
                 " does not fit the desktop: the window is " + std::to_string(window_scale_chosen) + " times as big");
    // Where fullscreen cannot be had, the game starts in its window.
    if (!(full && set_mode(true)) && !set_mode(false)) {
        window_scale_chosen = 1;
        if (!set_mode(false))
            return false;
    }
    // The game draws on the handheld-sized screen; the display shows it scaled.
    handheld = create_bitmap(HANDHELD_SCREEN_W, HANDHELD_SCREEN_H);
    clear_bitmap(handheld);
    screen = handheld;
    return true;
}

bool desktop_display::set_mode(bool full)
{
    int width, height, new_scale = window_scale_chosen;
    if (full) {
        if (get_desktop_resolution(&width, &height) != 0)
            return false;
        new_scale = fullscreen_scale(width, height);
    } else {
        width = HANDHELD_SCREEN_W * new_scale;
        height = HANDHELD_SCREEN_H * new_scale;
    }
    // Setting a mode takes down the library's screen: it must be the display,
    // not the handheld screen the game draws on.
    screen = display;
    bool ok = set_gfx_mode(full ? GFX_XWINDOWS_FULLSCREEN : GFX_AUTODETECT_WINDOWED, width, height, 0, 0) == 0;
    display = ok ? screen : nullptr;
    screen = handheld;
    if (!ok)
        return false;
    scale = new_scale;
    fullscreen = full;
    left = (display->w - HANDHELD_SCREEN_W * scale) / 2;
    top = (display->h - HANDHELD_SCREEN_H * scale) / 2;
    set_window_title(title.c_str());
    mark_window();
    // Index 0 is black in every palette of the game: the border around the picture.
    clear_bitmap(display);
    return true;
}

void name_window_class()
{
    xwin_set_window_name(WINDOW_CLASS_NAME, WINDOW_CLASS);
}

void desktop_display::set_icon(BITMAP *ship, const RGB *palette)
{
    icon = net_wm_icon_values(ship, palette, std::vector<int>(std::begin(WINDOW_ICON_SIZES), std::end(WINDOW_ICON_SIZES)));
    mark_window();
}

void desktop_display::set_title(const std::string &text)
{
    if (text == title)
        return;
    title = text;
    if (!display)
        return;
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return;
    name_managed_window(x, title);
    XCloseDisplay(x);
}

// The library names the window's class but says nothing of the process and
// shows only its own icon in the old icon hint, which docks ignore: both are
// set here, on a connection of our own, on the library's windows.
void desktop_display::mark_window() const
{
    if (!display)
        return;
    // What the library asked of its windows (its own WM_NAME, say) reaches
    // the server first, so that what is set here stays.
    XLOCK();
    XSync(_xwin.display, False);
    XUNLOCK();
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        return;
    for_each_window([&](Window window) { mark_one_window(x, window, icon); });
    name_managed_window(x, title);
    XCloseDisplay(x);
}

void desktop_display::for_each_window(const std::function<void(unsigned long window)> &call) const
{
    // The managed window, and the one fullscreen shows where that is another.
    Window windows[2] = {_xwin.wm_window, _xwin.window};
    for (int i = 0; i < 2; i++)
        if (windows[i] != None && (i == 0 || windows[i] != windows[0]))
            call(windows[i]);
}

void desktop_display::toggle_fullscreen()
{
    if (!display)
        return;
    PALETTE palette;
    get_palette(palette);
    bool want = !fullscreen;
    // Where the wanted mode cannot be had, the one before comes back.
    if (!set_mode(want) && !set_mode(!want))
        throw game_left{};
    ::set_palette(palette);
    show();
}

void desktop_display::show()
{
    if (!display || !handheld)
        return;
    stretch_blit(handheld, display, 0, 0, HANDHELD_SCREEN_W, HANDHELD_SCREEN_H, left, top, HANDHELD_SCREEN_W * scale,
                 HANDHELD_SCREEN_H * scale);
}

void desktop_display::close()
{
    if (handheld)
        destroy_bitmap(handheld);
    handheld = nullptr;
    screen = display;
    display = nullptr;
}
