#include "net/fight_state.h"

#include "duel/match.h"
#include "duel/weapons.h"
#include "shell/game_objects.h"

#include <cstring>

namespace {

// An 8-bit memory bitmap of the given size, whose rows can be copied whole.
bool plain_bitmap(BITMAP *bmp, int w, int h)
{
    return bmp && is_memory_bitmap(bmp) && bitmap_color_depth(bmp) == 8 && bmp->w == w && bmp->h == h;
}

template <int H, int W> void copy_from(uint8_t (&to)[H][W], BITMAP *bmp)
{
    for (int y = 0; y < H; y++)
        std::memcpy(to[y], bmp->line[y], W);
}

template <int H, int W> void copy_to(BITMAP *bmp, const uint8_t (&from)[H][W])
{
    for (int y = 0; y < H; y++)
        std::memcpy(bmp->line[y], from[y], W);
}

void add_bitmap(state_hash &h, BITMAP *bmp)
{
    if (!bmp) {
        h.add(~0ull);
        return;
    }
    h.add(static_cast<uint64_t>(bmp->w));
    h.add(static_cast<uint64_t>(bmp->h));
    for (int y = 0; y < bmp->h; y++)
        h.add_bytes(bmp->line[y], static_cast<size_t>(bmp->w));
}

uint64_t signed_value(int64_t v)
{
    return static_cast<uint64_t>(v);
}

} // namespace

bool save_fight_state(fight_state &s)
{
    if (!plain_bitmap(back_buffer, FIGHT_BUFFER_W, FIGHT_BUFFER_H) ||
        !plain_bitmap(screen, HANDHELD_SCREEN_W, HANDHELD_SCREEN_H))
        return false;
    for (int p = 0; p < 2; p++) {
        s.ships[p] = duel_ships[p];
        s.shield_active[p] = shield_active[p].load();
        s.shield_energy[p] = shield_energy[p].load();
        s.laser_energy[p] = laser_energy[p].load();
        s.laser_direction[p] = laser_direction[p];
        s.players[p] = duel_player[p];
        s.wins[p] = wins[p];
    }
    s.palette_cycling = palette_cycling;
    s.cycle_frame_counter = cycle_frame_counter;
    std::memcpy(s.cycle_channels, cycle_channels, sizeof s.cycle_channels);
    s.cycle_direction = cycle_direction;
    std::memcpy(s.work_palette, work_palette, sizeof s.work_palette);
    copy_from(s.back_buffer, back_buffer);
    copy_from(s.screen, screen);
    return true;
}

void restore_fight_state(const fight_state &s)
{
    for (int p = 0; p < 2; p++) {
        duel_ships[p] = s.ships[p];
        shield_active[p].store(s.shield_active[p]);
        shield_energy[p].store(s.shield_energy[p]);
        laser_energy[p].store(s.laser_energy[p]);
        laser_direction[p] = s.laser_direction[p];
        duel_player[p] = s.players[p];
        wins[p] = s.wins[p];
    }
    palette_cycling = s.palette_cycling;
    cycle_frame_counter = s.cycle_frame_counter;
    std::memcpy(cycle_channels, s.cycle_channels, sizeof s.cycle_channels);
    cycle_direction = s.cycle_direction;
    std::memcpy(work_palette, s.work_palette, sizeof s.work_palette);
    copy_to(back_buffer, s.back_buffer);
    copy_to(screen, s.screen);
}

namespace {

uint64_t mix(uint64_t h)
{
    h *= 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

// Eight bytes as a little-endian number, on any machine.
uint64_t little_endian_word(const uint8_t *bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

} // namespace

void state_hash::add(uint64_t value)
{
    hash = mix(hash ^ value);
}

void state_hash::add_bytes(const uint8_t *bytes, size_t length)
{
    size_t i = 0;
    for (; i + 64 <= length; i += 64)
        for (int l = 0; l < 8; l++)
            lanes[l] = (lanes[l] ^ little_endian_word(bytes + i + 8 * l)) * LANE_FACTOR;
    for (; i + 8 <= length; i += 8)
        add(little_endian_word(bytes + i));
    uint64_t rest = 0;
    for (size_t b = length; b-- > i;)
        rest = (rest << 8) | bytes[b];
    add(rest ^ (static_cast<uint64_t>(length - i) << 56));
}

uint64_t state_hash::value() const
{
    uint64_t h = hash;
    for (uint64_t lane : lanes)
        h = mix(h ^ lane);
    return h;
}

fight_digest digest_fight()
{
    fight_digest d;
    state_hash ships, weapons, match, buffer, shown;
    for (int p = 0; p < 2; p++) {
        const duel_ship &s = duel_ships[p];
        for (int64_t v : {int64_t{s.x}, int64_t{s.y}, int64_t{s.facing}, int64_t{s.moving},
                          int64_t{s.engine_sound_on}, int64_t{s.health}, int64_t{s.shot_direction},
                          int64_t{s.shot_x}, int64_t{s.shot_y}, int64_t{s.destroyed}})
            ships.add(signed_value(v));
        for (int64_t v : {int64_t{shield_active[p].load()}, int64_t{shield_energy[p].load()},
                          int64_t{laser_energy[p].load()}, int64_t{laser_direction[p]}})
            weapons.add(signed_value(v));
        const duel_player_record &r = duel_player[p];
        for (int64_t v : {int64_t{r.slot}, int64_t{r.firepower}, int64_t{r.defence}, int64_t{r.shield_unlocked},
                          int64_t{r.laser_unlocked}, int64_t{wins[p]}})
            match.add(signed_value(v));
    }
    match.add(signed_value(palette_cycling));
    match.add(signed_value(cycle_frame_counter));
    for (int c : cycle_channels)
        match.add(signed_value(c));
    match.add(signed_value(cycle_direction));
    for (const RGB &c : work_palette)
        match.add(static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 | static_cast<uint64_t>(c.b) << 16 |
                  static_cast<uint64_t>(c.filler) << 24);
    add_bitmap(buffer, back_buffer);
    add_bitmap(shown, screen);
    d.ships = ships.value();
    d.weapons = weapons.value();
    d.match = match.value();
    d.buffer = buffer.value();
    d.screen = shown.value();
    return d;
}

uint64_t fight_digest::whole() const
{
    state_hash h;
    for (uint64_t part : {ships, weapons, match, buffer, screen})
        h.add(part);
    return h.value();
}

std::string fight_digest::differing(const fight_digest &other) const
{
    std::string names;
    auto note = [&](bool differs, const char *name) {
        if (!differs)
            return;
        if (!names.empty())
            names += ", ";
        names += name;
    };
    note(ships != other.ships, "ships");
    note(weapons != other.weapons, "weapons");
    note(match != other.match, "match");
    note(buffer != other.buffer, "back buffer");
    note(screen != other.screen, "screen");
    return names;
}

bool operator==(const fight_digest &a, const fight_digest &b)
{
    return a.ships == b.ships && a.weapons == b.weapons && a.match == b.match && a.buffer == b.buffer &&
           a.screen == b.screen;
}
