/*
 * Supplies the two sides of a headless duel: seeded input for both ships and a stage to play the
 * match on. The pilots' controls and weapon keys are packed into one word a poll, with noise mixed
 * in. The match wraps its stage's platform in the rollback back end and selects that wrapper,
 * while its log listens on the stage underneath.
 */
#include "net_fight.h"

#include "harness.h"

#include "duel/lineup.h"
#include "duel/match.h"
#include "duel/weapons.h"
#include "profile/profile.h"
#include "replay/replay.h"
#include "shell/present.h"

// Seed 3 gives the pilots 7 and 8 and seed 4 gives 9 and 10, so neighbouring seeds share no pilot.
noisy_pilots::noisy_pilots(unsigned seed, bool weapons)
    : pilots{duel_pilot(2 * seed + 1, weapons), duel_pilot(2 * seed + 2, weapons)}, random(seed * 7919u + 1)
{
}

unsigned noisy_pilots::random_bits()
{
    random = random * 1103515245u + 12345u;
    // The lowest bit of this generator merely alternates, so the low eight are dropped.
    return (random >> 8) & 0xffffu;
}

uint16_t noisy_pilots::next()
{
    // The weapon keys' bits in the input word, by player: laser, shield.
    const unsigned LASER_BIT[2] = {WEAPON_LASER_1, WEAPON_LASER_2};
    const unsigned SHIELD_BIT[2] = {WEAPON_SHIELD_1, WEAPON_SHIELD_2};
    unsigned input = 0;
    for (int p = 0; p < 2; p++) {
        bool shield = false, laser = false;
        unsigned controls = pilots[p].controls(p, shield, laser);
        // Drawn on every poll, used or not, so the noise sequence doesn't depend on what the
        // pilots do.
        const unsigned r = random_bits();
        // One frame in twelve the player does something else.
        if (r % 12 == 0) {
            // A multiple of 12 has its two lowest bits clear; unshifted, up and down would never
            // be picked.
            const unsigned pick = r >> 4;
            controls = 0;
            const unsigned all[5] = {DUEL_UP[p], DUEL_DOWN[p], DUEL_LEFT[p], DUEL_RIGHT[p], DUEL_FIRE[p]};
            for (int i = 0; i < 5; i++)
                if (pick & (1u << i))
                    controls |= all[i];
            // A pick of 31 is all four ways and fire: 31 % 4 = 3 takes right away again.
            if ((pick & 15u) == 15u)
                controls &= ~all[pick % 4];
            shield = pick & 32u;
            laser = pick & 64u;
        }
        input |= controls | (shield ? SHIELD_BIT[p] : 0u) | (laser ? LASER_BIT[p] : 0u);
    }
    return static_cast<uint16_t>(input);
}

void fresh_duel(int mode)
{
    fresh_game_state();
    apply_duel_preset(mode);
}

net_match::net_match(int64_t frame_time)
    : stage(input_script().idle(24 * 60 * 60 * 1000)), net(stage.platform, frame_time)
{
    stage.keep_shots = false;
    stage.platform.keep_event_log = false;
    // A match's fights end in minutes of play; a run that never ends fails instead.
    stage.platform.time_limit_ms = 2L * 60 * 60 * 1000;
    // Both callbacks hold this object's address, so it must not be copied or moved.
    stage.platform.on_event = [this](const platform_event &e) {
        heard.push_back(std::to_string(e.time_ms) + " " + e.text);
    };
    stage.on_frame = [this](BITMAP *) { heard.push_back(std::to_string(stage.platform.now()) + " frame"); };
    platform_select(&net);
}

bool net_match::run(int16_t arena)
{
    return stage.ready() && stage.run([arena] { run_duel_match(arena); });
}
