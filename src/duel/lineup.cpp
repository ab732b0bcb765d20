#include "duel/lineup.h"

// Not built yet: the presets, the slot picks and the stat editor come with the
// duel. Until then every mode leads back to the main menu.
void apply_duel_preset(int)
{
}

bool pick_duel_slots()
{
    return false;
}

bool edit_duel_stats()
{
    return false;
}
