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
    if (!desktop_options.replay.empty()) {
        replay_request request;
        request.file = desktop_options.replay;
        request.fast = desktop_options.fast;
        request.check = desktop_options.check;
        request.force = desktop_options.force;
        return replay_run(request);
    }
    // The run's seed: where a recording's dice start, and the computer's own dice.
    const uint32_t run_seed = clock_seed();
    // The duel's second player: the person, or the computer when --opponent or [duel] ask for it.
    computer_opponent computer(SECOND_SEAT, desktop_opponent_level, run_seed);
    seat_backend seats(*desktop_backend(), computer);
    if (!desktop_options.record.empty())
        return record_run(desktop_options.record, run_seed, &seats,
                          [&computer] { return static_cast<uint8_t>(computer.level()); });
    if (!desktop_choose_folders())
        return 1;
    platform_select(&seats);
    if (desktop_options.host || !desktop_options.join.empty() || desktop_options.join_saved)
        // After the title, the online duel instead of the main menu (the settings are read by then).
        return veltrano_main([] {
            const online_request request = desktop_online_request();
            online_setup setup;
            setup.hosting = request.hosting;
            setup.host = request.host;
            setup.port = request.port;
            setup.input_delay = request.input_delay;
            setup.problem = request.problem;
            setup.game_version = version_line().substr(std::string("veltrano ").size());
            run_online_duel(setup, *desktop_backend());
        });
    return veltrano_main();
}
