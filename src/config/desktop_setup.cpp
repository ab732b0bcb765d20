#include "config/desktop_setup.h"

#include "config/command_line.h"
#include "config/data_paths.h"
#include "config/settings.h"
#include "platform/desktop.h"

#include <cstdio>
#include <string>

namespace {

// veltrano.cfg where this run reads and keeps it; "" for none.
std::string settings_path;
// [duel] opponent of the settings file, once read.
opponent_level file_opponent = OPPONENT_PERSON;

// The settings file's choices, the command line's over them.
desktop_choices player_choices()
{
    game_settings settings;
    settings_path = desktop_settings_path();
    if (!settings_path.empty()) {
        settings_reading reading = read_settings(settings_path);
        for (const std::string &warning : reading.warnings)
            std::fprintf(stderr, "veltrano: %s\n", warning.c_str());
        settings = reading.settings;
        file_opponent = reading.opponent;
        std::string why;
        std::string::size_type slash = settings_path.rfind('/');
        if (reading.state == settings_file_state::missing &&
            ((slash != std::string::npos && !make_folders(settings_path.substr(0, slash))) ||
             !write_settings_file(settings_path, default_settings_text(), why)))
            std::fprintf(stderr, "veltrano: cannot write the default settings to %s%s%s\n",
                         settings_path.c_str(), why.empty() ? "" : ": ", why.c_str());
    }
    if (desktop_options.fullscreen >= 0)
        settings.fullscreen = desktop_options.fullscreen == 1;
    if (desktop_options.scale > 0)
        settings.scale = desktop_options.scale;
    return settings;
}

// The next start opens the way the player last switched to.
void keep_fullscreen(bool fullscreen)
{
    std::string why;
    if (!settings_path.empty() && !save_fullscreen_setting(settings_path, fullscreen, why))
        std::fprintf(stderr, "veltrano: fullscreen not kept in %s: %s\n", settings_path.c_str(), why.c_str());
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

opponent_level desktop_opponent_level()
{
    if (desktop_options.opponent >= 0)
        return static_cast<opponent_level>(desktop_options.opponent);
    return file_opponent;
}
