#pragma once
// Where the two duel players' statistics come from before a match.

// Sets both players to preset 1 "Sudden Death", 2 "Normal" or 3 "Techno";
// any other number changes nothing.
void apply_duel_preset(int mode);
// "Laden": each player picks a slot file. False when X led back to the main menu.
bool pick_duel_slots();
// "Benutzer": each player edits their values. False when X led back to the main menu.
bool edit_duel_stats();
