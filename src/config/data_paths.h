#pragma once
// Where the desktop game finds its data and keeps its log and saves.
//
// The program finds its data from where it is (/proc/self/exe), wherever it
// was started from. In a game folder (the build's, or any folder holding the
// program beside veltrano.dat) it works in that folder: the log, the saves and
// the settings are there. Installed ("<prefix>/bin/veltrano" beside
// "<prefix>/share/veltrano/veltrano.dat"), the data is read from the installed
// data folder and the game works in a per-user folder, so log.txt and the slot
// files land there. With neither it does not start.

#include <string>

// The per-user folder, "$XDG_DATA_HOME/veltrano" or "$HOME/.local/share/veltrano".
// Only absolute values count (a relative or empty one is ignored, as if unset);
// "" when neither gives a folder.
std::string user_folder_from(const char *xdg_data_home, const char *home);

// The per-user settings folder, "$XDG_CONFIG_HOME/veltrano" or
// "$HOME/.config/veltrano", by the same rules; "" when neither gives one.
std::string config_folder_from(const char *xdg_config_home, const char *home);

// The installed data folder of an executable at `exe_path`: the folder
// `data_from_bin` (relative to the executable's folder, or absolute) when it
// holds veltrano.dat, else "".
std::string installed_data_folder(const std::string &exe_path, const std::string &data_from_bin);

// Makes `folder` and every missing parent (mode 0700, as the XDG folders are).
// False when a part cannot be made or is not a folder.
bool make_folders(const std::string &folder);

// Decided once at start, before the log is opened: an installed game makes the
// per-user folder where missing and makes it the current directory, and reads
// its data from the installed data folder; one in its game folder makes that
// the current directory. False, after saying why on stderr, when the program
// has no data beside it nor installed, or no usable folder to work in.
bool desktop_choose_folders();

// Where the desktop back end reads a data file (veltrano.dat, tbild.pcx,
// patches.dat): in the installed data folder, or the bare name.
std::string desktop_data_path(const char *name);

// Makes the data folder absolute (the current directory when none was
// chosen) and the settings file absolute, so that the game files and the
// player's settings are still found after the current directory changes.
void desktop_pin_data_folder();

// The settings file, veltrano.cfg: in the current folder while the game runs
// from its own folder, in the per-user settings folder when installed ("" when
// there is none). Decided by desktop_choose_folders.
std::string desktop_settings_path();

// The settings file desktop_choose_folders will choose, as an absolute path
// ("" for none), worked out without making or changing anything.
std::string desktop_planned_settings_path();

// Where the data, settings, saves and log are, a few lines for --help; works
// it out without making or changing anything.
std::string desktop_places_text();
