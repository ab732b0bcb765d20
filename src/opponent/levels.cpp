/*
 * Names a level in lower case; any unlisted value comes out as "person".
 */
#include "opponent/levels.h"

const char *opponent_level_name(opponent_level level)
{
    switch (level) {
    case OPPONENT_LEICHT: return "leicht";
    case OPPONENT_MITTEL: return "mittel";
    case OPPONENT_SCHWER: return "schwer";
    default: return "person";
    }
}
