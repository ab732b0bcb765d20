#pragma once
// The single-player campaign, from the slot menu to the credits.

#include "campaign/campaign_state.h"

// Runs the campaign; returns when the player leaves, loses or has seen the end.
void run_campaign();

// The record of the campaign run now in progress, null outside one. Only read,
// by the tests that fly whole campaigns through the real menus.
extern const campaign_state *campaign_in_play;

// The pieces run_campaign is made of, in the order it runs them. The tests
// drive whole missions through them.

// How one pass of a mission's frame loop ended.
enum class frame_outcome {
    PLAYING,  // the mission goes on
    LEFT,     // R or L: the campaign is left, nothing saved
    WON,      // the end test passed before this frame was played
    LOST,     // the lost ship's explosion is over: "GAME OVER"
};

// The campaign's start: the random seed, the 320x400 background, volume,
// palette cycling, every field at its start value. False, with nothing
// changed, when the background cannot be made.
bool begin_campaign(campaign_state &state);
// A mission pass up to its frame loop: the mission music, the ship's start,
// the mission's schedule (or the false ending and the boss in mission 4), the
// engine drone. False when the campaign ends instead (mission 5 after the
// credits, or a mission number that does not exist).
bool begin_mission(campaign_state &state);
// One pass of the frame loop: the quit test, the end test, then the frame.
frame_outcome campaign_frame(campaign_state &state);
// Every way out: palette cycling off, background destroyed.
void leave_campaign(campaign_state &state);
