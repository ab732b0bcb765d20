#include "platform/data_paths.h"
#include "platform/platform.h"
#include "shell/startup.h"

int main()
{
    if (!desktop_choose_folders())
        return 1;
    platform_select(desktop_backend());
    return veltrano_main();
}
