/*
 * Runs the duel, or the whole program, against a headless platform that takes its input from a
 * script and logs events. Both constructors select their own platform member as the current one
 * before game code runs. A game_left exception unwinds out of the game code and is caught in run,
 * so a test gets control back and can examine the kept frames and the event log.
 */
#include "duel_stage.h"

#include "duel/state.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

void piloted_platform::poll_joystick()
{
    headless_platform::poll_joystick();
    if (!pilot)
        return;
    handheld_pad_state state;
    if (pilot(state))
        state.write_to(joy[0]);
}

piloted_game::piloted_game(input_script script) : platform(std::move(script))
{
    folder.add_game_files();
    platform.object_index = game_object_index;
    // The game keeps the title picture to its end; a test that runs it again frees it.
    platform.before_library_stops = free_title_image;
    platform_select(&platform);
}

void piloted_game::run()
{
    try {
        veltrano_main();
    } catch (const game_left &) {
    }
}

duel_stage::duel_stage(input_script script) : platform(std::move(script))
{
    platform_select(&platform);
    started = platform.start_library() && platform.open_screen();
    game_data = load_datafile((game_folder() + "/veltrano.dat").c_str());
    back_buffer = create_bitmap(320, 200);
    blank_15x15 = create_bitmap(15, 15);
    blank_3x3 = create_bitmap(3, 3);
    blank_32x30 = create_bitmap(32, 30);
    // On failure the constructor returns with no frame hook set, so check ready() before running a
    // screen.
    started = started && game_data && back_buffer && blank_15x15 && blank_3x3 && blank_32x30;
    if (!started)
        return;
    for (BITMAP *b : {back_buffer, blank_15x15, blank_3x3, blank_32x30})
        clear_bitmap(b);
    text_mode(-1);
    platform.object_index = game_object_index;
    platform.on_frame = [this](BITMAP *scr) {
        // The 320x200 picture starts at screen row 20: back buffer row 25 is screen row 45.
        // on_frame gets the whole screen, so its rows need that offset.
        if (keep_shots)
            shots.emplace_back(scr, 0, 20, 320, 200);
        if (on_frame)
            on_frame(scr);
        return true;
    };
}

duel_stage::~duel_stage()
{
    // The game's bitmaps go while the library that made them is still running.
    release_game_objects();
    platform.stop_library();
}

bool duel_stage::run(const std::function<void()> &screen)
{
    try {
        screen();
        return true;
    } catch (const game_left &) {
        return false;
    }
}

std::vector<std::string> duel_stage::sounds() const
{
    std::vector<std::string> found;
    // rfind with position 0 matches only at the start of the text.
    for (const platform_event &e : platform.events())
        if (e.text.rfind("play_", 0) == 0 || e.text.rfind("stop_", 0) == 0)
            found.push_back(e.text);
    return found;
}

int duel_stage::count_events(const std::string &prefix) const
{
    int n = 0;
    for (const platform_event &e : platform.events())
        n += e.text.rfind(prefix, 0) == 0;
    return n;
}

input_script fight_frames(const std::vector<unsigned> &controls, const std::vector<std::vector<int>> &keys)
{
    input_script script;
    // The 5 ms shift puts each poll mid-hold: entry 0 covers 5 to 15 ms, polled at 10; entry 1
    // covers 15 to 25, polled at 20.
    script.idle(5);
    for (size_t i = 0; i < controls.size(); i++)
        script.hold(controls[i], 10, i < keys.size() ? keys[i] : std::vector<int>{});
    return script;
}

input_script fight_frames(unsigned controls, int n, std::vector<int> keys)
{
    input_script script;
    script.idle(5);
    script.hold(controls, 10 * n, std::move(keys));
    return script;
}

void place_ships(place first, place second)
{
    duel.ships[0].x = first.x;
    duel.ships[0].y = first.y;
    duel.ships[1].x = second.x;
    duel.ships[1].y = second.y;
    for (duel_ship &ship : duel.ships)
        ship.moving = ship.engine_sound_on = 0;
}
