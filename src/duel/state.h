#pragma once
// The duel's state: one record of everything a fight and its energy tick
// read and write, and one description of the fight's state as a list of
// fields. The description also names what other rooms keep and a fight
// touches: the duel players' statistics (profile's duel_player) and the
// palette cycling (shell's presentation), which stay where they are.
//
// Whatever takes, puts back or digests a fight walks for_each_fight_field,
// so a field added to the record is described once and seen by all of them.

#include "duel/ships.h"
#include "profile/profile.h"
#include "shell/present.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// A 16-bit word the energy tick shares with the fight. The tick runs on the
// library's timer thread while the fight runs on the main thread; the word is
// read and written whole with plain loads and stores, never a
// read-modify-write as one operation, so a store of the fight that falls
// inside the tick's load and store of the same word wins, as on the handheld.
class tick_word {
public:
    int16_t get() const { return word.load(); }
    void set(int16_t value) { word.store(value); }

private:
    std::atomic<int16_t> word{0};
};

// The fight's own fields; `Word` is tick_word in play and a plain int16_t in
// a snapshot of the fight.
template <class Word> struct duel_record {
    duel_ship ships[2];          // [0] the first player's ship, [1] the second's
    Word shield_active[2];       // 1 while that player's shield is on
    Word shield_energy[2];       // shield charge 0..16, 16 is ready
    Word laser_energy[2];        // laser charge 0..16, 16 is ready
    int16_t laser_direction[2];  // facing of the beam being fired this frame, 0 once it stopped
    int32_t wins[2];             // fights won in this match by the first and the second player
};
using duel_state = duel_record<tick_word>;

extern duel_state duel;   // the duel in play

// The fight's state as a plain copy: what a rollback puts back.
struct fight_snapshot {
    duel_record<int16_t> duel;
    duel_player_record players[2];
    presentation_state presentation;
};

// The fight's state in play, by the same names as in a snapshot.
struct fight_in_play {
    duel_state &duel;
    duel_player_record (&players)[2];
    presentation_state &presentation;
};
inline fight_in_play live_fight() { return {duel, duel_player, presentation}; }

// --- The description

enum fight_part {
    FIGHT_PLAYERS,   // a duel player's statistics (profile's duel_player)
    FIGHT_SHIPS,     // a ship and its shot
    FIGHT_WEAPONS,   // a shield or a laser
    FIGHT_WINS,      // a player's wins in the match
    FIGHT_PALETTE,   // the palette cycling and the palette it edits (shell's presentation)
};

// One field of the fight's state.
struct fight_field {
    fight_part part;
    const char *name;   // the member's name, e.g. "shot_x", "laser_energy", "work_palette"
    int index;          // the player of a player's field; the entry of a table; else 0
};

struct duel_ship_member {
    const char *name;
    int32_t duel_ship::*member;
};
inline constexpr duel_ship_member SHIP_FIELDS[] = {
    {"x", &duel_ship::x},
    {"y", &duel_ship::y},
    {"facing", &duel_ship::facing},
    {"moving", &duel_ship::moving},
    {"engine_sound_on", &duel_ship::engine_sound_on},
    {"health", &duel_ship::health},
    {"shot_direction", &duel_ship::shot_direction},
    {"shot_x", &duel_ship::shot_x},
    {"shot_y", &duel_ship::shot_y},
    {"destroyed", &duel_ship::destroyed},
};

struct duel_player_member {
    const char *name;
    int16_t duel_player_record::*member;
};
inline constexpr duel_player_member PLAYER_FIELDS[] = {
    {"slot", &duel_player_record::slot},
    {"firepower", &duel_player_record::firepower},
    {"defence", &duel_player_record::defence},
    {"shield_unlocked", &duel_player_record::shield_unlocked},
    {"laser_unlocked", &duel_player_record::laser_unlocked},
};

// Each field calls visit(const fight_field &, select), where select(f)
// gives the field's place in f, a fight_in_play or a fight_snapshot.
//
// The two players' sides, player by player: the player's statistics, the
// ship, the shield and the laser, the wins.
template <class Visit> constexpr void for_each_side_field(Visit &&visit)
{
    for (int p = 0; p < 2; p++) {
        for (const duel_player_member &m : PLAYER_FIELDS)
            visit(fight_field{FIGHT_PLAYERS, m.name, p},
                  [p, member = m.member](auto &f) -> auto & { return f.players[p].*member; });
        for (const duel_ship_member &m : SHIP_FIELDS)
            visit(fight_field{FIGHT_SHIPS, m.name, p},
                  [p, member = m.member](auto &f) -> auto & { return f.duel.ships[p].*member; });
        visit(fight_field{FIGHT_WEAPONS, "shield_active", p}, [p](auto &f) -> auto & { return f.duel.shield_active[p]; });
        visit(fight_field{FIGHT_WEAPONS, "shield_energy", p}, [p](auto &f) -> auto & { return f.duel.shield_energy[p]; });
        visit(fight_field{FIGHT_WEAPONS, "laser_energy", p}, [p](auto &f) -> auto & { return f.duel.laser_energy[p]; });
        visit(fight_field{FIGHT_WEAPONS, "laser_direction", p},
              [p](auto &f) -> auto & { return f.duel.laser_direction[p]; });
        visit(fight_field{FIGHT_WINS, "wins", p}, [p](auto &f) -> auto & { return f.duel.wins[p]; });
    }
}

// The palette cycling, then the palette entry by entry (an RGB each).
template <class Visit> constexpr void for_each_palette_field(Visit &&visit)
{
    visit(fight_field{FIGHT_PALETTE, "palette_cycling", 0},
          [](auto &f) -> auto & { return f.presentation.palette_cycling; });
    visit(fight_field{FIGHT_PALETTE, "cycle_frame_counter", 0},
          [](auto &f) -> auto & { return f.presentation.cycle_frame_counter; });
    for (int c = 0; c < CYCLE_CHANNELS; c++)
        visit(fight_field{FIGHT_PALETTE, "cycle_channels", c},
              [c](auto &f) -> auto & { return f.presentation.cycle_channels[c]; });
    visit(fight_field{FIGHT_PALETTE, "cycle_direction", 0},
          [](auto &f) -> auto & { return f.presentation.cycle_direction; });
    for (int i = 0; i < PAL_SIZE; i++)
        visit(fight_field{FIGHT_PALETTE, "work_palette", i},
              [i](auto &f) -> auto & { return f.presentation.work_palette[i]; });
}

// The whole fight: the sides, then the palette.
template <class Visit> constexpr void for_each_fight_field(Visit &&visit)
{
    for_each_side_field(visit);
    for_each_palette_field(visit);
}

// A field's value: a tick word loaded, anything else as it is.
inline int16_t fight_value(const tick_word &word) { return word.get(); }
template <class T> const T &fight_value(const T &field) { return field; }

// A field set to a value: a tick word stored, anything else assigned.
inline void set_fight_value(tick_word &word, int16_t value) { word.set(value); }
template <class T> void set_fight_value(T &field, const T &value) { field = value; }

// The bytes the fields of one part take in play.
constexpr size_t described_size(fight_part part)
{
    size_t total = 0;
    for_each_fight_field([&](const fight_field &field, auto select) {
        if (field.part == part)
            total += sizeof(std::remove_reference_t<decltype(select(std::declval<fight_in_play &>()))>);
    });
    return total;
}

// Takes the fight's state now into a snapshot.
void save_fight_fields(fight_snapshot &snapshot);
// Puts a snapshot taken earlier back.
void restore_fight_fields(const fight_snapshot &snapshot);
