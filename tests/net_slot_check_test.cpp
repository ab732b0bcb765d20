// What the online duel makes of the other machine's greeting before a game:
// slot files no campaign can have made are refused, with the ceilings that
// follow from the campaign's schedules, points and shop; the greeting holds
// five slot files at most; the other side's text is made printable.

#include "campaign/boss.h"
#include "campaign/mission.h"
#include "campaign/spawn_schedules.h"
#include "net/messages.h"
#include "net/slot_check.h"
#include "profile/profile.h"
#include "profile/shop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A slot file: firepower, defence, shield and laser at their places, the rest 0.
std::string slot_file(int firepower, int defence, int shield = 0, int laser = 0)
{
    std::string bytes(SLOT_FILE_SIZE, '\0');
    const int at[4] = {8, 10, 14, 16}, values[4] = {firepower, defence, shield, laser};
    for (int i = 0; i < 4; i++) {
        bytes[at[i]] = static_cast<char>(values[i] & 0xff);
        bytes[at[i] + 1] = static_cast<char>((values[i] >> 8) & 0xff);
    }
    return bytes;
}

// The ceilings are the campaign's own: every scheduled enemy shot down and
// the boss destroyed on the difficulty that pays most, spent in the shop.
TEST(net_slot_check, the_ceilings_follow_from_the_schedules_the_points_and_the_shop)
{
    const profile_record kept = profile;
    int32_t best = 0;
    for (int difficulty = 1; difficulty <= 3; difficulty++) {
        profile.difficulty = static_cast<int16_t>(difficulty);
        int32_t score = boss_points_for(difficulty);
        void (*const fill[3])() = {fill_spawn_tables_1, fill_spawn_tables_2, fill_spawn_tables_3};
        for (auto mission : fill) {
            clear_spawn_tables();
            mission();
            for (int entry = 0; entry < SPAWN_TABLE_SIZE; entry++) {
                const int32_t *tables[4] = {seeker_spawns, sweeper_spawns, tracker_spawns, faller_spawns};
                const int32_t kinds[4] = {ENEMY_SEEKER, ENEMY_SWEEPER, ENEMY_TRACKER, ENEMY_FALLER};
                for (int t = 0; t < 4; t++)
                    if (tables[t][entry] != 0)
                        score += points_for(kinds[t]);
            }
        }
        best = std::max(best, score);
    }
    clear_spawn_tables();
    profile = kept;
    EXPECT_EQ(CAMPAIGN_HIGHEST_SCORE, best);
    EXPECT_EQ(CAMPAIGN_MOST_PURCHASES, best / SHOP_PRICE);
    EXPECT_EQ(CAMPAIGN_MOST_FIREPOWER, NEW_FIREPOWER + (best / SHOP_PRICE) * FIREPOWER_STEP);
    EXPECT_EQ(CAMPAIGN_MOST_DEFENCE, NEW_DEFENCE + (best / SHOP_PRICE) * DEFENCE_STEP);
}

TEST(net_slot_check, a_slot_file_beyond_any_campaign_is_refused_naming_what)
{
    struct row {
        std::string bytes;
        std::string refused;   // "" for a file a campaign can make
    } rows[] = {
        {slot_file(10, 50), ""},
        {slot_file(158, 50, 1, 1), ""},
        {slot_file(159, 50), "firepower 159, more than a campaign can buy (158 at most)"},
        {slot_file(32767, 50), "firepower 32767, more than a campaign can buy (158 at most)"},
        {slot_file(10, 790, 0, 1), ""},
        {slot_file(10, 791), "defence 791, more than a campaign can buy (790 at most)"},
        // Both from one purse: 37 purchases each way is all there is.
        {slot_file(84, 420), ""},
        {slot_file(86, 420), "firepower 86 and defence 420, more than a campaign can buy together"},
        {slot_file(158, 60), "firepower 158 and defence 60, more than a campaign can buy together"},
        // Below a fresh profile: nothing bought, nothing refused.
        {slot_file(2, 2), ""},
        {slot_file(-5, -300), ""},
        {slot_file(10, 50, 2, 0), "shield 2, where a campaign writes only 0 or 1"},
        {slot_file(10, 50, -1, 0), "shield -1, where a campaign writes only 0 or 1"},
        {slot_file(10, 50, 0, 2), "laser 2, where a campaign writes only 0 or 1"},
        // What a file does not hold whole is not the file's; bytes after the 18th are never read.
        {slot_file(32767, 50).substr(0, 9), ""},
        {slot_file(32767, 50).substr(0, 10), "firepower 32767, more than a campaign can buy (158 at most)"},
        {slot_file(20, 60) + std::string(8, '\x7f'), ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.refused);
        EXPECT_EQ(unreachable_slot_values(r.bytes), r.refused);
    }
}

TEST(net_slot_check, the_line_names_the_player_and_the_slot_the_hosts_first)
{
    const std::string fine = slot_file(30, 40, 1, 0);
    EXPECT_EQ(refused_slot_line({fine, "", fine}, {"", fine}), "");
    EXPECT_EQ(refused_slot_line({}, {}), "");
    EXPECT_EQ(refused_slot_line({fine}, {"", slot_file(32767, 50)}),
              "the joining player's slot 2 holds firepower 32767, more than a campaign can buy (158 at most); no game");
    EXPECT_EQ(refused_slot_line({fine, fine, slot_file(10, 50, 0, 2)}, {slot_file(10, 5000)}),
              "the host's slot 3 holds laser 2, where a campaign writes only 0 or 1; no game");
    EXPECT_EQ(refused_slot_line({"", "", "", "", slot_file(10, 791)}, {}),
              "the host's slot 5 holds defence 791, more than a campaign can buy (790 at most); no game");
}

TEST(net_slot_check, a_greeting_holds_five_slot_files_at_most)
{
    for (size_t count : {0u, 1u, 5u, 6u, 8u, 255u}) {
        SCOPED_TRACE(count);
        net_message hello;
        hello.kind = message_kind::HELLO;
        hello.hello.game_version = "1.0.0";
        hello.hello.slots.assign(count, slot_file(10, 50));
        const std::string bytes = encode_message(hello);
        net_message got;
        EXPECT_EQ(decode_message(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), got), count <= 5);
        EXPECT_EQ(got.hello.slots.size(), count <= 5 ? count : 0u);
    }
}

TEST(net_slot_check, the_other_sides_text_is_made_printable)
{
    EXPECT_EQ(printable_text("1.0.0"), "1.0.0");
    EXPECT_EQ(printable_text(std::string("1.0\x1b[2J\r\n\x7f\xc3\xa4\0x", 14)), "1.0?[2J?????\?x");
    EXPECT_EQ(printable_text(" ~"), " ~");
}

} // namespace
