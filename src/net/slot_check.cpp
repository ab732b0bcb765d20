/*
 * Reads the duel statistics out of a slot file's bytes and compares them with what a campaign's
 * purchases can produce, then runs that check over both players' slots and words the first
 * refusal. An empty result means no objection, at either level.
 */
#include "net/slot_check.h"

#include "profile/profile.h"

namespace {

// Purchases that bring a statistic from its fresh value to `value` (none for less).
int purchases(int value, int fresh, int step)
{
    // Rounded up, so a value between two steps counts as a further purchase: with fresh 10 and
    // step 4, a value of 15 takes (5 + 3) / 4 = 2.
    return value <= fresh ? 0 : (value - fresh + step - 1) / step;
}

std::string above(const char *what, int value, int most)
{
    return std::string(what) + " " + std::to_string(value) + ", more than a campaign can buy (" +
           std::to_string(most) + " at most)";
}

std::string not_a_flag(const char *what, int value)
{
    return std::string(what) + " " + std::to_string(value) + ", where a campaign writes only 0 or 1";
}

} // namespace

std::string unreachable_slot_values(const std::string &bytes)
{
    // What a fresh profile holds stands in for what the file does not hold.
    duel_player_record got = {0, NEW_FIREPOWER, NEW_DEFENCE, 0, 0};
    take_duel_stats(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), got);
    // Each limit is tested alone first, so the message can name a single statistic. The joint test
    // then catches, say, 40 purchases of each, which pass alone but make 80 against the limit of
    // 74.
    if (got.firepower > CAMPAIGN_MOST_FIREPOWER)
        return above("firepower", got.firepower, CAMPAIGN_MOST_FIREPOWER);
    if (got.defence > CAMPAIGN_MOST_DEFENCE)
        return above("defence", got.defence, CAMPAIGN_MOST_DEFENCE);
    // Each alone within reach, but not both: the purchases come from one purse.
    if (purchases(got.firepower, NEW_FIREPOWER, FIREPOWER_STEP) + purchases(got.defence, NEW_DEFENCE, DEFENCE_STEP) >
        CAMPAIGN_MOST_PURCHASES)
        return "firepower " + std::to_string(got.firepower) + " and defence " + std::to_string(got.defence) +
               ", more than a campaign can buy together";
    if (got.shield_unlocked != 0 && got.shield_unlocked != 1)
        return not_a_flag("shield", got.shield_unlocked);
    if (got.laser_unlocked != 0 && got.laser_unlocked != 1)
        return not_a_flag("laser", got.laser_unlocked);
    return "";
}

std::string refused_slot_line(const std::vector<std::string> &host_slots, const std::vector<std::string> &join_slots)
{
    // The order goes by role, not by which machine is running, and the first hit ends the search,
    // so both sides word the same refusal.
    const std::vector<std::string> *players[2] = {&host_slots, &join_slots};
    for (int player = 0; player < 2; player++)
        for (size_t slot = 0; slot < players[player]->size(); slot++) {
            const std::string &bytes = (*players[player])[slot];
            if (bytes.empty())
                continue;
            const std::string why = unreachable_slot_values(bytes);
            if (!why.empty())
                return std::string(player == 0 ? "the host's" : "the joining player's") + " slot " +
                       std::to_string(slot + 1) + " holds " + why + "; no game";
        }
    return "";
}
