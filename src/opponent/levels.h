#pragma once
// Who plays the duel's second seat, and how well the computer plays.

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
