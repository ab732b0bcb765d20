#pragma once
// The slot files that come with the other machine's greeting are checked
// before an online duel: a hex editor makes a file with firepower 32767 as
// easily as the campaign makes one with 12. Each side checks both players'
// files, host's first, slot 1 first, so both refuse the same file with the
// same line. Local play reads slot files as they are.

#include "profile/shop.h"

#include <string>
#include <vector>

// The most points one campaign can bring to the shop: every enemy of the
// three schedules shot down on "Schwer" and the boss destroyed there, the
// only difficulty that pays in full. Each scheduled enemy enters once and
// pays once at most; a mission's points stay only when it is won, and a slot
// plays each mission once (a lost or left mission leaves the file as after
// the last won one; a finished campaign plays no mission again).
//   mission 1:  93 seekers and sweepers x 100 + 200 fallers x 400 =  89,300
//   mission 2: 118 seekers, sweepers and trackers x 100 + 91 fallers x 400 =  48,200
//   mission 3: 132 seekers, sweepers and trackers x 100 + 124 fallers x 400 =  62,800
//   the boss:                                                    24,000
constexpr int CAMPAIGN_HIGHEST_SCORE = 89300 + 48200 + 62800 + 24000;   // 224,300
// The shop sells nothing below its price and takes the price for each
// purchase: at most 74 purchases in a whole campaign, of either statistic.
constexpr int CAMPAIGN_MOST_PURCHASES = CAMPAIGN_HIGHEST_SCORE / SHOP_PRICE;
// The most firepower and defence a slot file can hold: every purchase spent on the one.
constexpr int CAMPAIGN_MOST_FIREPOWER = NEW_FIREPOWER + FIREPOWER_STEP * CAMPAIGN_MOST_PURCHASES;   // 158
constexpr int CAMPAIGN_MOST_DEFENCE = NEW_DEFENCE + DEFENCE_STEP * CAMPAIGN_MOST_PURCHASES;         // 790

// What in a slot file's bytes no campaign can have put there, in words
// ("firepower 32767, more than a campaign can buy (158 at most)"), or "" when
// a campaign can. Fields the file does not hold whole are not the file's.
std::string unreachable_slot_values(const std::string &bytes);

// The line that refuses an online duel over the first slot file no campaign
// can have made, the host's files first, or "" when there is none. Empty
// strings are slots without a file.
std::string refused_slot_line(const std::vector<std::string> &host_slots, const std::vector<std::string> &join_slots);
