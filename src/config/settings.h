#pragma once
// The settings file, veltrano.cfg: [display] fullscreen and scale, [sound] the
// music's and the effects' volume, [keys] the keys of every control,
// [gamepad] the pad button of every handheld button, [duel] who plays the
// second player, [network] the online duel's port, saved host and input delay.
//
// The file is read once and checked line by line: a byte-order mark is
// dropped, LF, CRLF and CR all end lines, a byte that is not UTF-8 is read as
// '?' with a warning, and every line is a comment, a section or a
// "name = value" setting (a '#' after the value starts a comment). Allegro's
// configuration functions then take the values from the checked lines, so what
// the warnings say is what the game plays with. Nothing in it changes how the
// game plays.

#include "config/key_names.h"
#include "config/network_choice.h"
#include "config/opponent_choice.h"
#include "config/settings_file.h"
#include "platform/desktop.h"

#include <string>
#include <vector>

// What the settings give the desktop back end.
using game_settings = desktop_choices;

// How the file was found.
enum class settings_file_state {
    missing,    // no file: the game writes one with every default
    read,       // read, bad lines and all; F11 may write fullscreen back into it
    unusable,   // not a regular file, not readable, not text or far too big: left alone, every setting at its default
};

// The outcome of reading the file.
struct settings_reading {
    game_settings settings;              // what to play with: the file's good settings, defaults for the rest
    std::vector<std::string> warnings;   // one line each: "<file>:<line>: what is wrong; the default used"
    settings_file_state state = settings_file_state::missing;
    opponent_level opponent = OPPONENT_PERSON;   // [duel] opponent: who plays the duel's second player
    network_settings network;            // [network]: the online duel's port, saved host and input delay
};

// Reads the file at `path`. Needs Allegro started (a display is not needed).
settings_reading read_settings(const std::string &path);

// The commented file with these settings, in the order and syntax the game
// reads: what --print-settings shows and, with every default, the first file.
std::string settings_text(const game_settings &settings);

// The commented file with every setting at its default.
std::string default_settings_text();

// Writes fullscreen back into the file as it is now on the disk (the default
// file when there is none). False with the reason, which names the file, when
// the file cannot be kept whole (not a regular file, unreadable, not text, too
// big), is read-only for this player, or cannot be written.
bool save_fullscreen_setting(const std::string &path, bool fullscreen, std::string &why);
