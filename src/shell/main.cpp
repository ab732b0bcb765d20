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
        request.online_duel = [](replaying_backend &replayer, const replay_online &recorded) {
            return replay_online_duel(replayer, recorded).fight_ends;
        };
        return replay_run(request);
    }
    // The run's seed: where a recording's dice start, and the computer's own dice.
    const uint32_t run_seed = clock_seed();
    // The duel's second player: the person, or the computer when --opponent or [duel] ask for it.
    computer_opponent computer(SECOND_SEAT, desktop_opponent_level, run_seed);
    seat_backend seats(*desktop_backend(), computer);
    const bool online = desktop_options.host || !desktop_options.join.empty() || desktop_options.join_saved;
    // After the title, the online duel instead of the main menu (the settings are read by then).
    auto online_duel = [](recording_backend *recorder, forwarding_backend *route) {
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
    };
    if (!desktop_options.record.empty()) {
        std::function<void(recording_backend &, forwarding_backend &)> recorded_online;
        if (online)
            recorded_online = [&online_duel](recording_backend &recorder, forwarding_backend &route) {
                online_duel(&recorder, &route);
            };
        return record_run(desktop_options.record, run_seed, &seats,
                          [&computer] { return static_cast<uint8_t>(computer.level()); }, recorded_online);
    }
    if (!desktop_choose_folders())
        return 1;
    platform_select(&seats);
    if (online)
        return veltrano_main([&online_duel] { online_duel(nullptr, nullptr); });
    return veltrano_main();
}
