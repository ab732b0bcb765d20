#pragma once
// Who plays the duel's second seat, as the player asks for it: --opponent on
// the command line or the opponent line of veltrano.cfg's [duel] section,
// "person" (the default) or "computer[:LEVEL]" with LEVEL leicht, mittel or
// schwer (mittel when none is named). The levels are the computer's own
// (opponent/) as much as the player's: both rooms read them here.

#include <string>

// The person at the keyboard or pad, or the computer at one of its levels.
enum opponent_level {
    OPPONENT_PERSON = 0,   // a person plays the second seat (the game as it always was)
    OPPONENT_LEICHT = 1,   // the computer, easy
    OPPONENT_MITTEL = 2,   // the computer, fair
    OPPONENT_SCHWER = 3,   // the computer, hard
};

// The level the computer plays when none is named.
constexpr opponent_level OPPONENT_DEFAULT_LEVEL = OPPONENT_MITTEL;

// "leicht", "mittel", "schwer"; "person" for the person.
const char *opponent_level_name(opponent_level level);

// Reads an opponent (case and surrounding blanks ignored). False, with `why`
// saying what is wrong with it ("is neither person nor ..."), for any other text; `level` is then what the game
// plays with instead: the computer at its default level when the text names
// the computer with a level that is none, the person otherwise.
bool parse_opponent(const std::string &text, opponent_level &level, std::string &why);

// The opponent as the settings file and --help write it: "person", "computer:schwer".
std::string opponent_text(opponent_level level);

// The [duel] section of the default settings file, comments and all.
std::string duel_settings_text();
