#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

static platform_backend *chosen_backend = nullptr;

void platform_select(platform_backend *backend)
{
    chosen_backend = backend;
}

platform_backend &platform()
{
    if (!chosen_backend) {
        std::fprintf(stderr, "veltrano: no platform back end chosen\n");
        std::abort();
    }
    return *chosen_backend;
}
