// --opponent and [duel] opponent: who plays the duel's second seat.

#include "config/opponent_choice.h"

#include "config/key_names.h"

namespace {

// The levels parse_opponent accepts after "computer:". OPPONENT_PERSON is left out, so
// "computer:person" is refused. A new level needs an entry here and a name in opponent_level_name.
const opponent_level LEVELS[] = {OPPONENT_LEICHT, OPPONENT_MITTEL, OPPONENT_SCHWER};

} // namespace

const char *opponent_level_name(opponent_level level)
{
    switch (level) {
    case OPPONENT_LEICHT: return "leicht";
    case OPPONENT_MITTEL: return "mittel";
    case OPPONENT_SCHWER: return "schwer";
    default: return "person";
    }
}

bool parse_opponent(const std::string &text, opponent_level &level, std::string &why)
{
    const std::string low = lowered(trimmed(text));
    if (low == "person") {
        level = OPPONENT_PERSON;
        return true;
    }
    if (low == "computer") {
        level = OPPONENT_DEFAULT_LEVEL;
        return true;
    }
    const std::string prefix = "computer:";
    // A text shorter than the prefix compares as different, so "comp" ends here as well.
    if (low.compare(0, prefix.size(), prefix) != 0) {
        level = OPPONENT_PERSON;
        why = "is neither person nor computer[:LEVEL]";
        return false;
    }
    // Blanks after the colon are dropped, so "computer: Schwer" gives OPPONENT_SCHWER. A bare
    // "computer:" leaves an empty name, matches no level and falls through to the default level
    // with false.
    const std::string name = trimmed(low.substr(prefix.size()));
    for (opponent_level l : LEVELS)
        if (name == opponent_level_name(l)) {
            level = l;
            return true;
        }
    level = OPPONENT_DEFAULT_LEVEL;
    why = "names no level of the computer (leicht, mittel or schwer)";
    return false;
}

std::string opponent_text(opponent_level level)
{
    // The person has to be caught first, or the text would be "computer:person", which
    // parse_opponent refuses.
    if (level == OPPONENT_PERSON)
        return "person";
    return std::string("computer:") + opponent_level_name(level);
}

std::string duel_settings_text()
{
    return "\n"
           "[duel]\n"
           "# Who plays the second player in the duel: person (a second person at the\n"
           "# keyboard or pad) or computer, computer:leicht, computer:mittel (the same\n"
           "# as computer) or computer:schwer. --opponent beats it for one run.\n"
           "opponent = person\n";
}
