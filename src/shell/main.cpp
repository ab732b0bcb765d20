#include "platform/command_line.h"
#include "platform/data_paths.h"
#include "platform/platform.h"
#include "shell/startup.h"

int main(int argc, char **argv)
{
    int status = 0;
    if (!desktop_read_command_line(argc, argv, status))
        return status;
    if (!desktop_choose_folders())
        return 1;
    platform_select(desktop_backend());
    return veltrano_main();
}
