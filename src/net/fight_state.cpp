/*
 * Copies a fight's fields and the pixels of its two bitmaps out and back, and condenses the same
 * state into hashes for comparison. Saving and restoring go through a fight_state, while
 * digest_fight reads the live game. Fields reach both paths through for_each_fight_field, so their
 * order there is part of the digest. The pixels go row by row through the bitmaps' line pointers.
 */
#include "net/fight_state.h"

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
    // Row by row, because Allegro reaches a bitmap's rows through line pointers and does not
    // promise that they adjoin.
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
        // The first word of a real bitmap is its width, which is never negative, so a null bitmap
        // cannot pass for one.
        h.add(~0ull);
        return;
    }
    h.add(static_cast<uint64_t>(bmp->w));
    h.add(static_cast<uint64_t>(bmp->h));
    for (int y = 0; y < bmp->h; y++)
        h.add_bytes(bmp->line[y], static_cast<size_t>(bmp->w));
}

// A field of the fight as one word: a number as it is (negative ones as 64-bit
// two's complement), a palette entry as r | g << 8 | b << 16 | filler << 24.
uint64_t digest_word(int64_t v)
{
    return static_cast<uint64_t>(v);
}

uint64_t digest_word(const RGB &c)
{
    // Each part is widened before its shift, so a filler of 128 or more cannot run into an int's
    // sign bit. For example r = 63, g = 0, b = 1, filler = 0 gives 0x01003f.
    return static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 | static_cast<uint64_t>(c.b) << 16 |
           static_cast<uint64_t>(c.filler) << 24;
}

} // namespace

bool save_fight_state(fight_state &s)
{
    // Both bitmaps are tested before anything is written, so a false return leaves s untouched.
    // The restore makes no such test and needs bitmaps of the same kind and size.
    if (!plain_bitmap(back_buffer, FIGHT_BUFFER_W, FIGHT_BUFFER_H) ||
        !plain_bitmap(screen, HANDHELD_SCREEN_W, HANDHELD_SCREEN_H))
        return false;
    save_fight_fields(s.game);
    copy_from(s.back_buffer, back_buffer);
    copy_from(s.screen, screen);
    return true;
}

void restore_fight_state(const fight_state &s)
{
    restore_fight_fields(s.game);
    copy_to(back_buffer, s.back_buffer);
    copy_to(screen, s.screen);
}

namespace {

uint64_t mix(uint64_t h)
{
    h *= 0x9e3779b97f4a7c15ull;
    // The multiplication carries a difference only towards higher bits; the shift brings the high
    // bits back down.
    return h ^ (h >> 29);
}

// Eight bytes as a little-endian number, on any machine.
uint64_t little_endian_word(const uint8_t *bytes)
{
    uint64_t word;
    // memcpy, because the bytes may start at an address not aligned for a 64-bit read.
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
    // A length of 100 goes as one block of 64 to the lanes, four words through add, and 4 bytes
    // left over.
    size_t i = 0;
    for (; i + 64 <= length; i += 64)
        for (int l = 0; l < 8; l++)
            lanes[l] = (lanes[l] ^ little_endian_word(bytes + i + 8 * l)) * LANE_FACTOR;
    for (; i + 8 <= length; i += 8)
        add(little_endian_word(bytes + i));
    uint64_t rest = 0;
    // Walks backwards from the last byte, so the first one left ends up lowest: 01 02 03 becomes
    // 0x030201.
    for (size_t b = length; b-- > i;)
        rest = (rest << 8) | bytes[b];
    // At most 7 bytes are left, so the top byte is free for their number. It tells a trailing zero
    // byte from no byte at all, and is added even when nothing is left.
    add(rest ^ (static_cast<uint64_t>(length - i) << 56));
}

uint64_t state_hash::value() const
{
    // Folds the lanes into a copy, so more can be added after a value is taken.
    uint64_t h = hash;
    for (uint64_t lane : lanes)
        h = mix(h ^ lane);
    return h;
}

fight_digest digest_fight()
{
    fight_digest d;
    state_hash ships, weapons, match, buffer, shown;
    const fight_in_play live = live_fight();
    for_each_fight_field([&](const fight_field &field, auto select) {
        // What is neither ship nor weapon falls to match, including a new fight_part that gets no
        // case here.
        state_hash &part = field.part == FIGHT_SHIPS ? ships : field.part == FIGHT_WEAPONS ? weapons : match;
        part.add(digest_word(fight_value(select(live))));
    });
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
