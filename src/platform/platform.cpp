#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

static platform_backend *chosen_backend = nullptr;
// The log the player's lines go to besides standard error, once start-up opened it.
static std::FILE *warning_log = nullptr;
// The player's lines warned before the log was open, for it.
static std::vector<std::string> warned_early;

static void log_warning(const std::string &line)
{
    std::fputs(line.c_str(), warning_log);
    std::fflush(warning_log);
}

void sys_warn(const std::string &text)
{
    std::string line = "veltrano: " + text + "\n";
    std::fputs(line.c_str(), stderr);
    if (warning_log)
        log_warning(line);
    else
        warned_early.push_back(line);
}

void sys_set_warning_log(std::FILE *log)
{
    warning_log = log;
    if (!log)
        return;
    for (const std::string &line : warned_early)
        log_warning(line);
    warned_early.clear();
}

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

uint32_t clock_seed()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

long fade_duration_ms(int speed)
{
    // The library moves a fade on by speed/2 of 64 levels per 70 Hz retrace.
    if (speed < 1)
        speed = 1;
    long retraces = (128 + speed - 1) / speed;
    return retraces * 1000 / 70;
}
