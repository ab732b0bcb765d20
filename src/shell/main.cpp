// The program's entry: reads the command line and the player's settings, then
// runs one of three modes (a recording played back, a run recorded, the game
// played), wiring the rooms together for it.

#include "config/command_line.h"
#include "config/data_paths.h"
#include "config/desktop_setup.h"
#include "net/online.h"
#include "opponent/computer.h"
#include "platform/platform.h"
#include "platform/seat_input.h"
#include "replay/replay.h"
#include "replay/replay_run.h"
#include "shell/startup.h"

namespace {

// --replay: plays the recording back, its online duel (when it has one)
// without the network.
int play_recording()
{
    replay_request request;
    request.file = desktop_options.replay;
    request.fast = desktop_options.fast;
    request.check = desktop_options.check;
    request.force = desktop_options.force;
    request.online_duel = [](replaying_backend &replayer, const replay_online &recorded) {
        return replay_online_duel(replayer, recorded).fight_ends;
    };
    return replay_run(request);
}

// Whether --host, --join or --join-saved ask for an online duel.
bool online_wanted()
{
    return desktop_options.host || !desktop_options.join.empty() || desktop_options.join_saved;
}

// The online duel the run asks for, after the title in place of the main menu
// (the settings are read by then): under the recorder and through `route` when
// the run is recorded, both null when it is not.
void play_online_duel(recording_backend *recorder, forwarding_backend *route)
{
    const online_request request = desktop_online_request();
    online_setup setup;
    setup.hosting = request.hosting;
    setup.host = request.host;
    setup.port = request.port;
    setup.input_delay = request.input_delay;
    setup.problem = request.problem;
    setup.game_version = version_line().substr(std::string("veltrano ").size());
    setup.recorder = recorder;
    setup.route = route;
    run_online_duel(setup, *desktop_backend());
}

// --record: plays the game as usual and records the run, the computer's level
// (when it plays the second seat) and the online duel among it.
int record_game(uint32_t run_seed, seat_backend &seats, const computer_opponent &computer)
{
    std::function<void(recording_backend &, forwarding_backend &)> recorded_online;
    if (online_wanted())
        recorded_online = [](recording_backend &recorder, forwarding_backend &route) {
            play_online_duel(&recorder, &route);
        };
    return record_run(desktop_options.record, run_seed, &seats,
                      [&computer] { return static_cast<uint8_t>(computer.level()); }, recorded_online);
}

// The game as the player plays it, in the player's own folders.
int play_game(seat_backend &seats)
{
    if (!desktop_choose_folders())
        return 1;
    platform_select(&seats);
    if (online_wanted())
        return veltrano_main([] { play_online_duel(nullptr, nullptr); });
    return veltrano_main();
}

} // namespace

int main(int argc, char **argv)
{
    int status = 0;
    if (!desktop_read_command_line(argc, argv, status))
        return status;
    if (!desktop_options.replay_info.empty())
        return replay_info(desktop_options.replay_info);
    if (desktop_options.print_settings)
        return desktop_print_settings();
    desktop_use_player_settings();
    if (!desktop_options.replay.empty())
        return play_recording();
    // The run's seed: where a recording's dice start, and the computer's own dice.
    const uint32_t run_seed = clock_seed();
    // The duel's second player: the person, or the computer when --opponent or [duel] ask for it.
    computer_opponent computer(SECOND_SEAT, desktop_opponent_level, run_seed);
    seat_backend seats(*desktop_backend(), computer);
    if (!desktop_options.record.empty())
        return record_game(run_seed, seats, computer);
    return play_game(seats);
}
