#include "config/data_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef VELTRANO_DATA_FROM_BIN
// Where an installed game keeps its data, seen from the program's folder.
#define VELTRANO_DATA_FROM_BIN "../share/veltrano"
#endif

// The data folder with a trailing '/': the installed one, or the game's folder
// beside the program; "" until desktop_choose_folders found it.
static std::string data_folder;
// The settings file: beside the saves in the game's own folder (the current
// one once chosen), in the per-user settings folder when installed.
static std::string settings_file = "veltrano.cfg";

static bool is_absolute(const char *path)
{
    return path && path[0] == '/';
}

static bool is_folder(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

static bool is_file(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An absolute path without its trailing slashes ("/" becomes "").
static std::string without_trailing_slashes(const char *path)
{
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    return trimmed;
}

std::string user_folder_from(const char *xdg_data_home, const char *home)
{
    if (is_absolute(xdg_data_home))
        return without_trailing_slashes(xdg_data_home) + "/veltrano";
    if (is_absolute(home))
        return without_trailing_slashes(home) + "/.local/share/veltrano";
    return "";
}

std::string config_folder_from(const char *xdg_config_home, const char *home)
{
    if (is_absolute(xdg_config_home))
        return without_trailing_slashes(xdg_config_home) + "/veltrano";
    if (is_absolute(home))
        return without_trailing_slashes(home) + "/.config/veltrano";
    return "";
}

std::string installed_data_folder(const std::string &exe_path, const std::string &data_from_bin)
{
    std::string folder = data_from_bin;
    if (!is_absolute(folder.c_str())) {
        std::string::size_type slash = exe_path.rfind('/');
        if (slash == std::string::npos)
            return "";
        folder = exe_path.substr(0, slash + 1) + folder;
    }
    if (!is_file(folder + "/veltrano.dat"))
        return "";
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved))
        folder = resolved;
    return folder;
}

bool make_folders(const std::string &folder)
{
    if (folder.empty())
        return false;
    for (std::string::size_type end = 1; end != std::string::npos;) {
        end = folder.find('/', end + 1);
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (!is_folder(part))
            return false;
    }
    return true;
}

// Where this program is: its folder, or "" when it cannot see itself.
static std::string own_folder()
{
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0)
        return "";
    exe[length] = '\0';
    std::string path = exe;
    return path.substr(0, path.rfind('/'));
}

// The installed data folder of this program, or "" when it is not installed.
static std::string own_installed_data_folder()
{
    std::string folder = own_folder();
    return folder.empty() ? "" : installed_data_folder(folder + "/veltrano", VELTRANO_DATA_FROM_BIN);
}

// The game folder this program runs from (the data beside it), or "" when there is none.
static std::string own_game_folder()
{
    std::string folder = own_folder();
    return !folder.empty() && is_file(folder + "/veltrano.dat") ? folder : "";
}

std::string desktop_places_text()
{
    std::string data = own_installed_data_folder();
    if (data.empty()) {
        std::string folder = own_folder();
        bool found = !own_game_folder().empty();
        return "  the game's data (veltrano.dat), settings (veltrano.cfg), saves (slot1.dat\n"
               "  ... slot5.dat) and log (log.txt) are in the game's folder, beside the\n"
               "  program" + std::string(found ? ":" : " (but there is no veltrano.dat there):") + "\n"
               "  " + (folder.empty() ? std::string("(the program cannot see its folder)") : folder) + "\n";
    }
    std::string user = user_folder_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::string config = config_folder_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (user.empty())
        user = "(none: HOME is not set)";
    std::string settings = config.empty() ? "(none: HOME is not set)" : config + "/veltrano.cfg";
    return "  settings  " + settings + "\n"
           "  saves     " + user + "/slot1.dat ... slot5.dat\n"
           "  log       " + user + "/log.txt\n"
           "  data      " + data + "\n";
}

std::string desktop_planned_settings_path()
{
    if (!own_installed_data_folder().empty()) {
        std::string config = config_folder_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        return config.empty() ? "" : config + "/veltrano.cfg";
    }
    std::string game = own_game_folder();
    return game.empty() ? "" : game + "/veltrano.cfg";
}

bool desktop_choose_folders()
{
    std::string data = own_installed_data_folder();
    if (data.empty()) {
        // Run from its game folder: the data, the log, the saves and the
        // settings are all there, wherever it was started from.
        std::string game = own_game_folder();
        if (game.empty()) {
            std::string folder = own_folder();
            std::fprintf(stderr, "veltrano: no veltrano.dat beside the program%s%s%s, nor installed in %s\n",
                         folder.empty() ? "" : " (in ", folder.c_str(), folder.empty() ? "" : ")",
                         VELTRANO_DATA_FROM_BIN);
            return false;
        }
        if (chdir(game.c_str()) != 0) {
            std::fprintf(stderr, "veltrano: cannot use the game's folder %s: %s\n", game.c_str(), std::strerror(errno));
            return false;
        }
        data_folder = game + "/";
        return true;
    }

    std::string user = user_folder_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (user.empty()) {
        std::fprintf(stderr, "veltrano: HOME is not set, so there is no folder for the log and the saves\n");
        return false;
    }
    if (!make_folders(user) || chdir(user.c_str()) != 0) {
        std::fprintf(stderr, "veltrano: cannot use %s for the log and the saves: %s\n", user.c_str(),
                     std::strerror(errno));
        return false;
    }
    data_folder = data + "/";
    // Without a settings folder the game plays with the default settings.
    std::string config = config_folder_from(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    settings_file = config.empty() ? "" : config + "/veltrano.cfg";
    return true;
}

std::string desktop_settings_path()
{
    return settings_file;
}

std::string desktop_data_path(const char *name)
{
    return data_folder + name;
}

void desktop_pin_data_folder()
{
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here))
        return;
    // The settings file too, which is read once the library starts.
    if (!settings_file.empty() && !is_absolute(settings_file.c_str()))
        settings_file = std::string(here) + "/" + settings_file;
    if (data_folder.empty())
        data_folder = std::string(here) + "/";
}
