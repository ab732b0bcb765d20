#include "config/desktop_setup.h"

#include "config/command_line.h"
#include "config/data_paths.h"
#include "config/settings.h"
#include "platform/desktop.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// veltrano.cfg where this run reads and keeps it; "" for none.
std::string settings_path;
// [duel] opponent of the settings file, once read.
opponent_level file_opponent = OPPONENT_PERSON;
// [network] of the settings file, once read.
network_settings file_network;

// The settings file's choices, the command line's over them. `warn` hands on
// each of the file's warnings.
game_settings chosen_settings(const std::string &path, void (*warn)(const std::string &), bool write_missing)
{
    game_settings settings;
    if (!path.empty()) {
        settings_reading reading = read_settings(path);
        for (const std::string &warning : reading.warnings)
            warn(warning);
        settings = reading.settings;
        file_opponent = reading.opponent;
        file_network = reading.network;
        std::string why;
        std::string::size_type slash = path.rfind('/');
        if (write_missing && reading.state == settings_file_state::missing &&
            ((slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) ||
             !write_settings_file(path, default_settings_text(), why)))
            warn("cannot write the default settings to " + path + (why.empty() ? "" : ": " + why));
    }
    if (desktop_options.fullscreen >= 0)
        settings.fullscreen = desktop_options.fullscreen == 1;
    if (desktop_options.scale > 0) {
        settings.scale = desktop_options.scale;
        settings.scale_asked = "--scale " + desktop_options.scale_text;
    }
    return settings;
}

// The settings of this run, the file's warnings told the player.
desktop_choices player_choices()
{
    settings_path = desktop_options.config.empty() ? desktop_settings_path() : desktop_options.config;
    return chosen_settings(settings_path, sys_warn, true);
}

// The next start opens the way the player last switched to. What keeps it
// from being kept is said once: F11 pressed again meets the same.
void keep_fullscreen(bool fullscreen)
{
    static bool told = false;
    std::string why;
    if (!settings_path.empty() && !save_fullscreen_setting(settings_path, fullscreen, why) && !told) {
        sys_warn("fullscreen not kept: " + why);
        told = true;
    }
}

void warn_on_stderr(const std::string &text)
{
    std::fprintf(stderr, "veltrano: %s\n", text.c_str());
}

} // namespace

void desktop_use_player_settings()
{
    desktop_hooks hooks;
    hooks.choices = player_choices;
    hooks.fullscreen_switched = keep_fullscreen;
    hooks.data_path = [](const char *name) { return desktop_data_path(name); };
    desktop_set_hooks(hooks);
}

int desktop_print_settings()
{
    std::string path = desktop_options.config.empty() ? desktop_planned_settings_path() : desktop_options.config;
    // Allegro's configuration functions only: no display, no device.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        warn_on_stderr("cannot start Allegro to read the settings");
        return 1;
    }
    game_settings settings = chosen_settings(path, warn_on_stderr, false);
    allegro_exit();
    std::string text = settings_text(settings);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

opponent_level desktop_opponent_level()
{
    if (desktop_options.opponent >= 0)
        return static_cast<opponent_level>(desktop_options.opponent);
    return file_opponent;
}

online_request desktop_online_request()
{
    online_request request;
    const command_options &o = desktop_options;
    request.wanted = o.host || !o.join.empty() || o.join_saved;
    request.hosting = o.host;
    request.input_delay = file_network.input_delay;
    request.port = o.port > 0 ? o.port : file_network.port;
    std::string host = o.join;
    int port = o.join_port;
    if (o.join_saved) {
        std::string why;
        if (file_network.join.empty() || !parse_join(file_network.join, host, port, why))
            request.problem = "--join-saved: join in [network] of the settings file names no host";
    }
    request.host = host;
    if (port > 0)
        request.port = port;
    return request;
}
