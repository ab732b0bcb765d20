/*
 * Runs the game once from start to end without a display and either checks it against stored
 * references or writes them anew. The constructor hooks into frame presentation, where each state
 * accepted by `take` goes to the writer or the check; only one of the two exists, and that settles
 * the mode for the whole run. `run()` resets the game's globals, plays the program through and
 * then closes the record, so the failure methods have meaning only after it.
 */
#include "records_run.h"

#include "duel/fight.h"
#include "duel/match.h"
#include "duel/state.h"
#include "duel/weapons.h"
#include "platform/desktop.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <cstdlib>
#include <fstream>

std::string references_folder()
{
    return VELTRANO_REFERENCES_DIR;
}

std::string failures_folder()
{
    return VELTRANO_FAILURES_DIR;
}

bool rewriting_references()
{
    // Unset, empty and exactly "0" mean no; any other text, even "00", means yes.
    const char *v = std::getenv("VELTRANO_REWRITE_REFERENCES");
    return v && *v && std::string(v) != "0";
}

// --- the platform

void record_platform::frame_presented()
{
    last = PRESENTED;
    headless_platform::frame_presented();
}

void record_platform::rest(int ms)
{
    // Only a rest of the right length directly after a frame counts. With `play_rest` 5, frame,
    // rest 5, rest 5 ends as OTHER.
    last = last == PRESENTED && ms == play_rest ? PLAY_REST : OTHER;
    headless_platform::rest(ms);
}

void record_platform::poll_joystick()
{
    const bool play = last == PLAY_REST;
    // One frame and rest allow one poll of play: a second poll straight after it goes to `menus`.
    last = OTHER;
    headless_platform::poll_joystick();
    int answer = -1;
    if (play && pilot)
        answer = pilot();
    else if (!play && menus)
        answer = menus(now());
    // 0 is an answer too, with no control held; only a negative one leaves the script's controls.
    if (answer >= 0)
        input_word(static_cast<unsigned>(answer)).show(joy[0]);
}

bool record_platform::key_down(int scancode)
{
    bool held = headless_platform::key_down(scancode);
    return held || (keys && keys(scancode));
}

int timeline::at(long now) const
{
    // With start 1000 and a script of 500 ms, times 1000 to 1499 look up steps 0 to 499, and 1500
    // gives -1.
    if (start < 0 || now < start || now - start >= script.length())
        return -1;
    const input_script::step *s = script.at(now - start);
    return s ? static_cast<int>(s->controls) : -1;
}

// --- the run

recorded_run::recorded_run(std::string run_name, input_script script, int play_rest_ms, std::string list_prefix)
    : platform(std::move(script), play_rest_ms), name(std::move(run_name)), prefix(std::move(list_prefix))
{
    work.add_game_files();
    platform.object_index = game_object_index;
    platform.before_library_stops = free_title_image;
    platform.keep_event_log = false;
    platform_select(&platform);
    if (rewriting_references()) {
        writer = std::make_unique<record_writer>(prefix);
    } else {
        // The check's reader holds a reference to this stream, so it must stay alive until
        // `finish()` has run.
        reference = new std::ifstream(references_folder() + "/" + name + ".rec");
        check = std::make_unique<record_check>(*reference, prefix);
    }
    platform.on_frame = [this](BITMAP *) {
        record_state state;
        std::string where;
        if (take && take(state, where)) {
            // Counts recorded frames, not presented ones; this is the number in the "end" line and
            // the one given to `finish()`.
            frames++;
            if (writer) {
                std::string line = writer->add(state);
                if (!line.empty())
                    written << line << "\n";
            } else if (!check->add(state, where)) {
                return false;  // the first difference is all the test needs
            }
        }
        // Frames that `take` declines still get here, so `after_frame` can end a run outside the
        // recorded part.
        return !after_frame || after_frame();
    };
}

recorded_run::~recorded_run()
{
    delete reference;
}

void recorded_run::picture(const std::string &picture_name)
{
    // `emplace` alone would also keep the first picture, but the screen would be captured each
    // time.
    if (!pictures.count(picture_name))
        pictures.emplace(picture_name, capture_screen());
}

namespace {

// What the game holds from its start to its end, as a fresh process has it:
// a run must not depend on the runs before it in the same test process.
void as_at_program_start()
{
    profile = profile_record{0, 1, 0, 0, 0, 0, 0};
    current_slot = 1;
    duel_player[0] = duel_player[1] = duel_player_record{};
    duel.ships[0] = duel.ships[1] = duel_ship{};
    duel.wins[0] = duel.wins[1] = 0;
    for (int p = 0; p < 2; p++) {
        duel.shield_active[p].set(0);
        duel.shield_energy[p].set(0);
        duel.laser_energy[p].set(0);
        duel.laser_direction[p] = 0;
    }
    presentation.palette_cycling = 0;
    presentation.cycle_frame_counter = 0;
    presentation.cycle_direction = 0;
    for (int &c : presentation.cycle_channels)
        c = 0;
    menu_choice = 1;
    arena = 1;
}

} // namespace

void recorded_run::run()
{
    as_at_program_start();
    try {
        veltrano_main();
    } catch (const game_left &) {
    } catch (const headless_stalled &e) {
        // A stalled run is shut down here and its message kept; `game_left` counts as a normal
        // end.
        shut_down();
        failure = e.what();
    }
    if (writer) {
        std::ofstream out(references_folder() + "/" + name + ".rec");
        out << "# The state of every frame of the run \"" << name << "\": each line holds a frame's number and\n"
            << "# only the values that went otherwise than foreseen (tests/record_format.h). Rewritten by\n"
            << "# VELTRANO_REWRITE_REFERENCES=1 build/tests/records_tests (README, Tests).\n"
            << written.str() << "end " << frames << "\n";
        for (const auto &p : pictures)
            write_png(references_folder() + "/" + name + "-" + p.first + ".png", p.second);
    } else if (!check->finish(frames) && failure.empty()) {
        // A stall message set earlier stays, as it tells more than the frame count it cut short.
        failure = check->message();
    }
}

std::string recorded_run::record_failure() const
{
    return failure;
}

std::vector<std::string> recorded_run::picture_failures() const
{
    std::vector<std::string> found;
    // When rewriting, the references were just made from these same pictures.
    if (writer)
        return found;
    // Covers only pictures that were taken; a test finds one that never came up through
    // `has_picture()`.
    for (const auto &p : pictures) {
        std::string message = compare_with_reference(
            p.second, references_folder() + "/" + name + "-" + p.first + ".png", failures_folder(),
            name + "-" + p.first);
        if (!message.empty())
            found.push_back(message);
    }
    return found;
}
