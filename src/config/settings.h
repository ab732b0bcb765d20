#pragma once
// The settings file, veltrano.cfg: [display] fullscreen and scale, [keys] the
// keys of every control, [gamepad] the pad button of every handheld button,
// [duel] who plays the second player.
// Read with Allegro's configuration functions; a short look at the lines of
// their own finds where each setting is, so that every warning can name its
// line. Nothing in it changes how the game plays.

#include "config/key_names.h"
#include "opponent/levels.h"
#include "platform/desktop.h"

#include <string>
#include <vector>

// The file is small; anything bigger than this is not a settings file.
constexpr long MAX_SETTINGS_BYTES = 64 * 1024;

// What the settings give the desktop back end.
using game_settings = desktop_choices;

// How the file was found.
enum class settings_file_state {
    missing,    // no file: the game writes one with every default
    read,       // read, bad lines and all; F11 may write fullscreen back into it
    unusable,   // not readable, not text or far too big: left alone, every setting at its default
};

// The outcome of reading the file.
struct settings_reading {
    game_settings settings;              // what to play with: the file's good settings, defaults for the rest
    std::vector<std::string> warnings;   // one line each: "<file>:<line>: what is wrong; the default used"
    settings_file_state state = settings_file_state::missing;
    opponent_level opponent = OPPONENT_PERSON;   // [duel] opponent: who plays the duel's second player
};

// Reads the file at `path`. Needs Allegro started (a display is not needed).
settings_reading read_settings(const std::string &path);

// The commented file with every setting at its default.
std::string default_settings_text();

// `text` with [display] fullscreen set, every other line and comment kept as it is.
std::string text_with_fullscreen(const std::string &text, bool fullscreen);

// Puts `text` in `path` the way the slots are written: a temporary file
// beside it, flushed to the disk, renamed over it. False with the reason.
bool write_settings_file(const std::string &path, const std::string &text, std::string &why);

// Writes fullscreen back into the file as it is now on the disk (the default
// file when there is none). False with the reason when the file cannot be
// kept whole (unreadable, not text, too big) or cannot be written.
bool save_fullscreen_setting(const std::string &path, bool fullscreen, std::string &why);
