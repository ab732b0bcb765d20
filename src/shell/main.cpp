#include "platform/platform.h"
#include "shell/startup.h"

int main()
{
    platform_select(desktop_backend());
    return veltrano_main();
}
