#pragma once
// The single-player campaign, from the slot menu to the credits.

// Runs the campaign; returns when the player leaves, loses or has seen the end.
void run_campaign();
