/*
 * Stands in for the devices when the game runs without a display. Device, sound and music calls
 * become log events, while polls, key reads and frames are only counted. Rests and fades go
 * through advance(), which moves the virtual clock, fires the interval callback and checks the
 * time limit. Input is looked up in the script by that clock, and the script's end leaves the game
 * by throwing game_left from a rest or a poll. Stuck runs are caught twice: count_call() throws on
 * the game's thread, and a second thread watches that thread's processor time and can end the
 * process.
 */
#include "platform/headless.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The seed every headless run starts from, so that runs repeat exactly.
constexpr unsigned FIXED_SEED = 12345;

// Milliseconds as seconds in words: 5000 as "5", 500 as "0.5".
std::string seconds_text(int ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", ms / 1000.0);
    return text;
}

} // namespace

input_script &input_script::hold(unsigned controls, int ms, std::vector<int> keys)
{
    // total_ms must stay the sum of all the steps' times, because at() and length() have to agree
    // on where the script ends.
    steps.push_back(step{ms, controls, std::move(keys)});
    total_ms += ms;
    return *this;
}

// Steps follow each other without gaps, each including its start and excluding its end: after
// tap(c) with its 40 ms, t = 39 still holds c, t = 40 is the idle step and t = 80 gives null. The
// pointer goes into the vector, so a later hold() may invalidate it.
const input_script::step *input_script::at(long t) const
{
    long start = 0;
    for (const step &s : steps) {
        if (t < start + s.ms)
            return &s;
        start += s.ms;
    }
    return nullptr;
}

headless_platform::headless_platform(input_script s) : script(std::move(s))
{
    // The game runs on the thread that makes its back end.
    pthread_getcpuclockid(pthread_self(), &game_thread_clock);
    // Started last, since the thread reads the clock id and the other members at once.
    watcher = std::thread(&headless_platform::watch_real_time, this);
}

headless_platform::~headless_platform()
{
    {
        // Set under the mutex, so that the watcher cannot test the flag, miss the wake-up and go
        // on sleeping. The join must follow before the members it uses are destroyed.
        std::lock_guard<std::mutex> lock(watch_mutex);
        watch_over = true;
    }
    watch_wake.notify_one();
    watcher.join();
    // Only for a run that ended without stop_library(), which clears both after freeing the
    // bitmap.
    if (screen_owned && screen) {
        destroy_bitmap(screen);
        screen = nullptr;
    }
}

void headless_platform::record(const std::string &text)
{
    // Counted first: a call that goes over the limit throws here and never reaches the log.
    count_call();
    platform_event event{clock_ms, text};
    if (on_event)
        on_event(event);
    if (keep_event_log)
        log.push_back(std::move(event));
}

std::string headless_platform::name_of(const void *object) const
{
    if (!object_index)
        return "?";
    int index = object_index(object);
    return index < 0 ? "?" : std::to_string(index);
}

void headless_platform::count_call()
{
    // Goes up even after a stall, so that the watching thread still sees the shutdown's calls as
    // life. The limit itself is allowed: with 5000, call 5001 throws.
    calls_made++;
    if (++calls_standing > MAX_CALLS_WITHOUT_TIME && !stalled)
        stall(std::to_string(calls_standing) + " calls to the back end (" + std::to_string(frames_standing) +
              " frames presented, " + std::to_string(polls_standing) +
              " joystick polls) without the virtual clock moving: a loop that never rests?");
}

void headless_platform::stall(const std::string &why)
{
    // Once only: the shutdown that may follow must not stall again.
    stalled = true;
    throw headless_stalled(stall_report(why));
}

void headless_platform::watch_real_time()
{
    auto game_thread_seconds = [this] {
        timespec used{};
        clock_gettime(game_thread_clock, &used);
        return used.tv_sec + used.tv_nsec / 1e9;
    };
    std::unique_lock<std::mutex> lock(watch_mutex);
    unsigned long seen = calls_made;
    double used_at_last_call = game_thread_seconds();
    // The wait gives up the mutex while it sleeps. It comes back false every 100 ms for another
    // look, and true once watch_over is set, which ends the thread.
    while (!watch_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return watch_over; })) {
        // Any call since the last look starts the measurement again. A thread that sleeps uses no
        // processor time, so it can stay quiet for long without reaching the limit.
        if (calls_made != seen) {
            seen = calls_made;
            used_at_last_call = game_thread_seconds();
        } else if (game_thread_seconds() - used_at_last_call >= cpu_ms_without_calls / 1000.0) {
            // The game thread is spinning and touches neither the clock nor
            // the log now, so they can be read here. An exception cannot reach
            // that thread: the test ends with the process.
            std::fprintf(stderr, "FAILED: %s\n",
                         stall_report("no call to the back end in " +
                                      seconds_text(cpu_ms_without_calls) +
                                      " s of processor time: a loop that neither rests, presents nor polls?")
                             .c_str());
            // _Exit runs no destructors and no atexit functions, so the report is flushed by hand
            // first.
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
}

std::string headless_platform::stall_report(const std::string &why) const
{
    // How many of the last events to name.
    constexpr size_t SHOWN = 8;
    std::ostringstream message;
    message << "headless run stalled at virtual time " << clock_ms << " ms: " << why << "\n  last events:";
    if (log.empty())
        message << " none";
    // With 20 events this starts at 12 and names 12 to 19. The size is unsigned, so a log of 8 or
    // fewer must start at 0 instead of subtracting.
    for (size_t i = log.size() > SHOWN ? log.size() - SHOWN : 0; i < log.size(); i++)
        message << "\n    " << log[i].time_ms << " ms  " << log[i].text;
    return message.str();
}

void headless_platform::end_if_script_over() const
{
    if (clock_ms >= script.length())
        throw game_left{};
}

bool headless_platform::start_library()
{
    record("start_library");
    if (!display_available)
        return false;
    // SYSTEM_NONE needs no display, yet memory bitmaps can still be made.
    return install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
}

bool headless_platform::open_screen()
{
    record("open_screen");
    // Must come before create_bitmap(), which takes the current colour depth.
    set_color_depth(8);
    screen = create_bitmap(HANDHELD_SCREEN_W, HANDHELD_SCREEN_H);
    if (!screen)
        return false;
    screen_owned = true;
    clear_to_color(screen, screen_start_colour);
    return true;
}

void headless_platform::stop_library()
{
    record("stop_library");
    // The order matters: the hook and the screen bitmap need the library still running, so
    // allegro_exit() comes last. Dropping the callback keeps a later advance() from calling into a
    // game that has shut down.
    if (before_library_stops)
        before_library_stops();
    if (screen_owned && screen) {
        destroy_bitmap(screen);
        screen = nullptr;
        screen_owned = false;
    }
    timer_callback = nullptr;
    allegro_exit();
}

void headless_platform::run_launcher()
{
    // There is no launcher here: carry on as the handheld does when it is missing.
    record("run_launcher /usr/gp2x/gp2xmenu");
}

void headless_platform::advance(long ms)
{
    // A rest of 0 ms does not count as progress, so a loop of such rests still runs into the call
    // limit.
    if (ms > 0)
        calls_standing = frames_standing = polls_standing = 0;
    long until = clock_ms + ms;
    // Ending exactly on the limit is allowed. Past it the clock stops at the limit, and callbacks
    // due in this stretch do not fire. After a stall the check is off, so the shutdown can still
    // rest and fade.
    if (time_limit_ms > 0 && until > time_limit_ms && !stalled) {
        clock_ms = time_limit_ms;
        stall("virtual time ran past the test's limit of " + std::to_string(time_limit_ms) + " ms");
    }
    // The energy tick fires on the virtual clock as the real timer would.
    while (timer_callback && timer_next_ms <= until) {
        // The callback sees the time it was due. With a period of 100, a rest of 250 from 0 fires
        // at 100 and 200, ends at 250 and leaves 300 as the next. The next time is set before the
        // call, so a callback that installs another timer keeps its own schedule.
        clock_ms = timer_next_ms;
        timer_next_ms += timer_period_ms;
        timer_callback();
    }
    clock_ms = until;
}

void headless_platform::rest(int ms)
{
    // Checked before recording, so the rest that ends the run is not in the log.
    end_if_script_over();
    record("rest " + std::to_string(ms));
    advance(ms);
}

void headless_platform::install_int(void (*callback)(), int ms)
{
    record("install_int " + std::to_string(ms));
    // Installing the running callback again keeps its rhythm.
    if (timer_callback == callback && timer_period_ms == ms)
        return;
    timer_callback = callback;
    // At least 1, or advance() would never get past the due time. There is one timer: another
    // callback replaces it.
    timer_period_ms = ms > 0 ? ms : 1;
    timer_next_ms = clock_ms + timer_period_ms;
}

void headless_platform::remove_int(void (*callback)())
{
    record("remove_int");
    if (timer_callback == callback)
        timer_callback = nullptr;
}

void headless_platform::poll_joystick()
{
    end_if_script_over();
    // Raised before count_call(), so that a stall report includes this poll.
    polls_standing++;
    count_call();
    if (live_controls) {
        input_word(live_controls(clock_ms)).show(joy[0]);
        return;
    }
    const input_script::step *step = script.at(clock_ms);
    // Only the pad and buttons reach the joystick. Weapon key bits in the controls do nothing
    // here; key_down() reads the step's own key list.
    input_word(step ? step->controls : 0).show(joy[0]);
}

bool headless_platform::key_down(int scancode)
{
    count_call();
    const input_script::step *step = script.at(clock_ms);
    if (!step)
        return false;
    for (int code : step->keys)
        if (code == scancode)
            return true;
    return false;
}

void headless_platform::frame_presented()
{
    frame_count++;
    frames_standing++;
    count_call();
    // Presenting takes no virtual time; a false from the test leaves the game just as the script's
    // end does.
    if (on_frame && !on_frame(screen))
        throw game_left{};
}

void headless_platform::set_palette(const RGB *palette)
{
    record("set_palette");
    ::set_palette(palette);
}

void headless_platform::fade_in(const RGB *palette, int speed)
{
    record("fade_in " + std::to_string(speed));
    // The time passes first and the palette changes in one go, so interval callbacks during the
    // fade still see the old colours.
    advance(fade_duration_ms(speed));
    ::set_palette(palette);
}

void headless_platform::fade_out(int speed)
{
    record("fade_out " + std::to_string(speed));
    advance(fade_duration_ms(speed));
    ::set_palette(black_palette);
}

// This and the four sound and music calls below play nothing: the log event is their whole effect,
// and they take no virtual time.
void headless_platform::set_volume(int digital, int midi)
{
    record("set_volume " + std::to_string(digital) + " " + std::to_string(midi));
}

void headless_platform::play_sample(SAMPLE *sample, int volume, int pan, int frequency, bool loop)
{
    record("play_sample " + name_of(sample) + " " + std::to_string(volume) + " " + std::to_string(pan) + " " +
           std::to_string(frequency) + (loop ? " loop" : " once"));
}

void headless_platform::stop_sample(SAMPLE *sample)
{
    record("stop_sample " + name_of(sample));
}

void headless_platform::play_midi(MIDI *music, bool loop)
{
    record("play_midi " + name_of(music) + (loop ? " loop" : " once"));
}

void headless_platform::stop_midi()
{
    record("stop_midi");
}

void headless_platform::seed_random()
{
    record("seed_random");
    std::srand(FIXED_SEED);
}
