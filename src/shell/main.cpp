#include "config/command_line.h"
#include "config/data_paths.h"
#include "config/desktop_setup.h"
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
    desktop_use_player_settings();
    // A replay plays what the recording holds, whoever this machine's settings say plays the duel.
    if (!desktop_options.replay.empty())
        return replay_run(desktop_options.replay, desktop_options.fast, desktop_options.check);
    // The duel's second player: the person, or the computer when --opponent or [duel] ask for it.
    computer_opponent computer(SECOND_SEAT, desktop_opponent_level, clock_seed());
    seat_backend seats(*desktop_backend(), computer);
    if (!desktop_options.record.empty())
        return record_run(desktop_options.record, &seats, [&computer] { return static_cast<uint8_t>(computer.level()); });
    if (!desktop_choose_folders())
        return 1;
    platform_select(&seats);
    return veltrano_main();
}
