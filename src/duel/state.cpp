#include "duel/state.h"

duel_state duel;

// Every byte of the records the description walks is described: a field added
// to one of them and left out of for_each_fight_field stops the build here.
static_assert(described_size(FIGHT_SHIPS) + described_size(FIGHT_WEAPONS) + described_size(FIGHT_WINS) ==
                  sizeof(duel_state),
              "a field of duel_state is missing from for_each_fight_field");
static_assert(described_size(FIGHT_PLAYERS) == sizeof duel_player,
              "a field of duel_player_record is missing from for_each_fight_field");
static_assert(described_size(FIGHT_PALETTE) == sizeof(presentation_state),
              "a field of presentation_state is missing from for_each_fight_field");

void save_fight_fields(fight_snapshot &snapshot)
{
    const fight_in_play live = live_fight();
    for_each_fight_field([&](const fight_field &, auto select) { select(snapshot) = fight_value(select(live)); });
}

void restore_fight_fields(const fight_snapshot &snapshot)
{
    const fight_in_play live = live_fight();
    for_each_fight_field([&](const fight_field &, auto select) { set_fight_value(select(live), select(snapshot)); });
}
