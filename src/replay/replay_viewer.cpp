/*
 * Lets the person watching pause, step, change speed or leave while a replay plays. Each rest,
 * presented frame and fade goes to the wrapped back end first, is then noted in the key state, and
 * ends in look(), which applies waiting keys, updates pace and title, and blocks while the state
 * holds. Leaving is an exception thrown from there, so it unwinds through the game's own call.
 */
#include "replay/replay_viewer.h"

#include <cstdio>

void replay_viewer_state::press(viewer_key key)
{
    switch (key) {
    case viewer_key::pause:
        paused_now = !paused_now;
        steps_due = 0;
        step_rested_ms = 0;
        break;
    case viewer_key::step:
        if (paused_now) {
            // Only a step that starts from an empty queue resets the rest count; further presses
            // leave the step under way alone.
            if (steps_due == 0)
                step_rested_ms = 0;
            steps_due++;
        } else {
            // While playing, the first press only pauses; the next one steps.
            paused_now = true;
        }
        break;
    case viewer_key::faster:
        if (speed_index + 1 < REPLAY_SPEED_COUNT)
            speed_index++;
        break;
    case viewer_key::slower:
        if (speed_index > 0)
            speed_index--;
        break;
    case viewer_key::leave:
        leave_asked = true;
        break;
    case viewer_key::none:
        break;
    }
}

void replay_viewer_state::frame_shown()
{
    if (steps_due > 0)
        steps_due--;
    step_rested_ms = 0;
}

// Rest time also ends a step, so a stretch that draws nothing cannot keep one open. Time adds up
// over calls, and one call ends at most one step.
void replay_viewer_state::rested(int ms)
{
    if (steps_due == 0)
        return;
    step_rested_ms += ms;
    if (step_rested_ms >= REPLAY_STEP_REST_MS) {
        steps_due--;
        step_rested_ms = 0;
    }
}

namespace {

// "1:05" for 65 seconds.
std::string minutes_text(size_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%zu:%02zu", seconds / 60, seconds % 60);
    return text;
}

} // namespace

// 65 of 600 seconds, paused at frame 12 at normal speed, ends in "1:05 / 10:00 (paused at frame
// 12)".
std::string replay_title(size_t seconds, size_t total, long frames, const replay_viewer_state &state)
{
    std::string title = "Veltrano \u2013 replay " + minutes_text(seconds) + " / " + minutes_text(total);
    std::string how;
    if (state.speed_step() != REPLAY_NORMAL_SPEED)
        how = std::string(state.speed().name) + "\u00d7";
    if (state.paused())
        how += (how.empty() ? "paused at frame " : ", paused at frame ") + std::to_string(frames);
    return how.empty() ? title : title + " (" + how + ")";
}

viewing_backend::viewing_backend(platform_backend &wrapped, viewer_device &device, size_t total_seconds)
    : forwarding_backend(wrapped), device(device), total(total_seconds)
{
}

void viewing_backend::rest(int ms)
{
    inner().rest(ms);
    viewer.rested(ms);
    look();
}

void viewing_backend::frame_presented()
{
    inner().frame_presented();
    frames++;
    viewer.frame_shown();
    look();
}

void viewing_backend::fade_in(const RGB *palette, int speed)
{
    inner().fade_in(palette, speed);
    // A fade uses up a step as a frame does, but leaves the title's frame count alone.
    viewer.frame_shown();
    look();
}

void viewing_backend::fade_out(int speed)
{
    inner().fade_out(speed);
    viewer.frame_shown();
    look();
}

void viewing_backend::look()
{
    for (viewer_key key = device.next_key(); key != viewer_key::none; key = device.next_key())
        viewer.press(key);
    auto show = [&] {
        // The device is called only on a change, since look() runs after every rest and frame.
        if (pace_set != viewer.speed_step()) {
            pace_set = viewer.speed_step();
            device.set_pace(viewer.speed().num, viewer.speed().den);
        }
        std::string title = replay_title(seconds_played ? seconds_played() : 0, total, frames, viewer);
        if (title != title_set) {
            title_set = title;
            device.set_title(title);
        }
    };
    show();
    while (viewer.holding()) {
        viewer.press(device.wait_key());
        show();
    }
    if (viewer.leaving())
        throw game_left{};
}
