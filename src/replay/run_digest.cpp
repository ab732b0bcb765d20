/*
 * Condenses a finished run into a few figures and one 64-bit hash, so two runs can be compared by
 * a single line of text. observe_run copies the live campaign into file-level state, and
 * summarise_run later feeds that copy, the profile, the duel, the screen and the slot files
 * through one digester. The hash depends on the order of feeding, so moving or adding a value
 * changes the digest. forget_run has to come before a new run, or the previous campaign is counted
 * in it.
 */
#include "replay/run_digest.h"

#include "campaign/campaign.h"
#include "duel/state.h"
#include "replay/replay_file.h"
#include "profile/profile.h"
#include "shell/menu_kit.h"
#include "shell/menus.h"
#include "shell/present.h"

#include <allegro.h>

#include <cstdio>

namespace {

// 64-bit FNV-1a over the values fed to it, each as 8 little-endian bytes.
class digester {
public:
    void add(int64_t value)
    {
        // Low byte first whatever the machine's own byte order: 258 feeds 2, 1 and six zeros, -1
        // feeds eight 0xff bytes.
        for (int i = 0; i < 8; i++)
            byte(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    }
    void byte(uint8_t b)
    {
        // The XOR comes before the multiplication, which wraps modulo 2^64; swapping the two would
        // give another hash (FNV-1).
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    uint64_t value() const { return hash; }

private:
    // The start must not be 0, or leading zero bytes would leave the hash at 0 and go uncounted.
    uint64_t hash = 0xcbf29ce484222325ull;
};

bool campaign_seen = false;   // observe_run has seen a campaign in play
campaign_state last_campaign; // its state at the last poll it was seen (background not kept)

void add_campaign(digester &d, const campaign_state &s)
{
    // Widening each field to 64 bits keeps its declared width out of the digest.
    for (int64_t v : {int64_t{s.tick}, int64_t{s.health}, int64_t{s.ship_x}, int64_t{s.ship_y},
                      int64_t{s.ship_destroyed}, int64_t{s.enemy_count}})
        d.add(v);
    for (const enemy &e : s.enemies)
        for (int64_t v : {int64_t{e.kind}, int64_t{e.x}, int64_t{e.y}, int64_t{e.shot_x}, int64_t{e.shot_y},
                          int64_t{e.moving_left}})
            d.add(v);
    for (int64_t v : {int64_t{s.shot_active}, int64_t{s.shot_x}, int64_t{s.shot_y}, int64_t{s.explosion_frame},
                      int64_t{s.explosion_x}, int64_t{s.explosion_y}, int64_t{s.scroll_row},
                      int64_t{s.scroll_flipped}, int64_t{s.half_step}, int64_t{s.boss_active}, int64_t{s.boss_x},
                      int64_t{s.boss_y}, int64_t{s.boss_hp}, int64_t{s.boss_state}, int64_t{s.boss_moving_left},
                      int64_t{s.bomb_x}, int64_t{s.bomb_y}})
        d.add(v);
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        d.add(s.fan_x[i]);
        d.add(s.fan_y[i]);
    }
}

// A field of the fight: a number as 8 bytes, a palette entry as its red,
// green and blue bytes.
void add_fight_value(digester &d, int64_t value)
{
    d.add(value);
}

void add_fight_value(digester &d, const RGB &c)
{
    d.byte(c.r);
    d.byte(c.g);
    d.byte(c.b);
}

// The duel's players, ships, weapons and wins, the menus' place, then the
// palette and its cycling.
void add_duel(digester &d)
{
    const fight_in_play live = live_fight();
    // The selector picks a field out of `live`, and the type fight_value returns decides which
    // add_fight_value overload takes it.
    auto add = [&](const fight_field &, auto select) { add_fight_value(d, fight_value(select(live))); };
    for_each_side_field(add);
    d.add(arena);
    d.add(menu_choice);
    for_each_palette_field(add);
}

void add_screen(digester &d)
{
    // The loop below reads one byte per pixel straight from the line pointers, which only suits an
    // 8-bit memory bitmap; otherwise -1 stands in for the screen.
    if (!screen || bitmap_color_depth(screen) != 8 || !is_memory_bitmap(screen)) {
        d.add(-1);
        return;
    }
    // The size goes in first, so equal pixels in a 2x3 and a 3x2 bitmap differ.
    d.add(screen->w);
    d.add(screen->h);
    for (int y = 0; y < screen->h; y++)
        for (int x = 0; x < screen->w; x++)
            d.byte(screen->line[y][x]);
}

void add_slot_files(digester &d)
{
    for (int slot = 1; slot <= SLOT_COUNT; slot++) {
        char name[16];
        std::snprintf(name, sizeof name, "slot%d.dat", slot);
        std::FILE *file = std::fopen(name, "rb");
        if (!file) {
            // A missing file feeds -1 and an empty one its length 0, so the two stay distinct.
            d.add(-1);
            continue;
        }
        long length = 0;
        // `c` is an int so that a 0xff byte is not mistaken for EOF.
        for (int c; (c = std::fgetc(file)) != EOF; length++)
            d.byte(static_cast<uint8_t>(c));
        std::fclose(file);
        d.add(length);
    }
}

} // namespace

void observe_run()
{
    // With no campaign in play the earlier copy stays, ready for summarise_run.
    if (!campaign_in_play)
        return;
    last_campaign = *campaign_in_play;
    // The copied pointer would not keep the background alive, so it is cleared.
    last_campaign.background = nullptr;
    campaign_seen = true;
}

void forget_run()
{
    campaign_seen = false;
    last_campaign = campaign_state{};
}

run_summary summarise_run(long frames, uint64_t polls)
{
    run_summary s;
    s.frames = frames;
    s.mission = profile.mission;
    s.score = profile.score;
    s.flew = campaign_seen;
    s.health = campaign_seen ? last_campaign.health : 0;
    s.wins[0] = duel.wins[0];
    s.wins[1] = duel.wins[1];

    digester d;
    d.add(frames);
    // The cast keeps all 64 bits, as add turns the value back to unsigned.
    d.add(static_cast<int64_t>(polls));
    for (int64_t v : {int64_t{profile.score}, int64_t{profile.mission}, int64_t{profile.firepower},
                      int64_t{profile.defence}, int64_t{profile.difficulty}, int64_t{profile.shield_unlocked},
                      int64_t{profile.laser_unlocked}, int64_t{current_slot}})
        d.add(v);
    d.add(campaign_seen);
    if (campaign_seen)
        add_campaign(d, last_campaign);
    add_duel(d);
    add_screen(d);
    add_slot_files(d);
    s.digest = d.value();
    return s;
}

std::string run_summary::result_line() const
{
    char text[160];
    // The to_string temporary lives until the end of this statement, so its c_str() is valid
    // during the call.
    std::snprintf(text, sizeof text, "frames %ld mission %d score %d health %s wins %d:%d", frames,
                  static_cast<int>(mission), static_cast<int>(score),
                  flew ? std::to_string(health).c_str() : "-", static_cast<int>(wins[0]), static_cast<int>(wins[1]));
    return text;
}

std::string run_summary::line() const
{
    return result_line() + " digest " + digest_text(digest);
}
