#pragma once
// The computer's hands in a fight: at each poll it looks at what the screen
// shows (the walls, both ships with their facing and engines, the shots, the
// shield sprites, its own panel's energies), remembers it, and decides what
// to hold: where to fly, when to turn and fire, when to switch the shield on
// and fire the laser. It sees the other ship and its shot only as they were
// a reaction time ago; it never reads the other player's held keys or the
// game's random numbers.

#include "opponent/arena_view.h"
#include "config/opponent_choice.h"

#include <cstdint>

// What a level lets the computer do: the limits a person would recognise.
struct level_limits {
    int reaction;        // frames between something showing on the screen and the computer acting on it
    int lead;            // per cent of the other ship's flight over the reaction time it foresees
    int aim_error;       // pixels its aim may be off by, drawn anew now and then
    int range;           // the farthest it shoots from, in pixels
    bool dodges;         // steps out of the line of a shot it sees coming
    bool shields;        // switches the shield on against a shot about to hit
    int laser_aim;       // pixels of slack it fires the laser with (0: only a sure hit)
    int hesitation;      // polls it sees itself in line before it fires, holding still meanwhile
    bool turns_first;    // turns towards the other ship at one poll and fires at a later one
    int patience;        // polls without firing after which it goes in from any side
    int dodge_horizon;   // frames before a shot would hit within which it steps out of its line
};
const level_limits &limits_of(opponent_level level);

// The buttons of one seat in a fight.
struct pilot_hands {
    bool up = false, down = false, left = false, right = false;
    bool fire = false, shield = false, laser = false;
};

// Random numbers of the computer's own (never the game's rand).
class pilot_dice {
public:
    explicit pilot_dice(uint64_t seed) : state(seed) {}
    uint32_t next();
    // 0 .. n-1
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state;
};

class fight_pilot {
public:
    fight_pilot(int seat, opponent_level level, uint64_t seed);

    // A new fight has been set up: forget the last one.
    void new_fight();
    // One poll of the fight: what to hold.
    pilot_hands poll();

    // Polls of fights played, for the benchmark's cost per frame.
    int64_t frames = 0;

private:
    // What the other ship showed at one frame.
    struct sighting {
        int32_t x, y, facing, moving;
        int32_t shot_direction, shot_x, shot_y;
        bool shielded;
    };
    struct point {
        int x, y;
    };

    // What the screen shows now, kept in memory.
    void look();
    // What to hold, from what this level has seen.
    void decide(pilot_hands &hands);
    const sighting &seen(int frames_ago) const;
    point foreseen_ship() const;
    bool shot_coming(int &frames_to_hit, int &shot_x, int &shot_y, int &direction) const;
    bool shot_coming_at(int x, int y, int &frames_to_hit, int &shot_x, int &shot_y, int &direction) const;
    void keep_out_of_shots(pilot_hands &hands) const;
    int search(int start, point target, bool engage, bool round_lines);
    // The direction (facing) a shot from (x, y) would hit `target` in with no wall between, or 0.
    int shot_line(int x, int y, point target, int slack) const;
    int beam_line(int x, int y, point target, int slack) const;
    bool in_line_of_other(int x, int y) const;
    bool goal_at(int x, int y, point target, bool engage) const;
    void route_to(point target, bool engage, pilot_hands &hands);
    bool close_in(point target, pilot_hands &hands);
    void steer_towards(int wx, int wy, pilot_hands &hands);
    bool dodge(pilot_hands &hands);
    bool unstick(pilot_hands &hands);
    void press(pilot_hands &hands, int facing) const;

    int seat;
    const level_limits &limits;
    pilot_dice dice;
    arena_view view;
    static constexpr int MEMORY = 64;      // frames of sightings kept (more than any reaction)
    sighting memory[MEMORY] = {};
    int64_t fight_frame = 0;               // polls of this fight so far
    int aim_offset = 0;                    // this approach's aim error
    point foreseen{0, 0};                  // where it foresees the other ship this poll
    int last_x = 0, last_y = 0;            // own position at the poll before
    int before_last_x = 0, before_last_y = 0;   // and at the poll before that
    int still_frames = 0;                  // polls the ship did not move although it was steered
    int unstick_frames = 0;                // polls left of flying a random free way out
    int unstick_facing = 0;                // that way
    bool steered = false;                  // a direction was held at the poll before
    bool step_cancelled = false;           // this poll it wants a step but holds still (walled in, or out of a shot's way)
    bool held_back = false;                // and so at the poll before
    int quiet_frames = 0;                  // polls since it last fired
    bool bold = false;                     // long without firing: it goes in from any side
    int patience = 0;                      // this fight's polls without firing before it is bold
    int in_line_polls = 0;                 // polls in a row it has seen itself in line to fire
};
