#include "duel/match.h"

int32_t wins[2] = {0, 0};

// Not built yet: the fights come with the duel. Until then the match ends at once
// and the main menu follows.
void run_duel_match(int16_t)
{
}
