#include "campaign/boss.h"

// Not built yet: the boss comes with mission 4.
void boss_start(campaign_state &state, int)
{
    state.boss_active = false;
}

void boss_draw_strength_bar(const campaign_state &) {}
void boss_draw(const campaign_state &) {}
void boss_erase(const campaign_state &) {}
void boss_take_hits(campaign_state &) {}
void boss_fan_hits_ship(campaign_state &) {}
void boss_move_and_attack(campaign_state &) {}
