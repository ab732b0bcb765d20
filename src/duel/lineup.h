#pragma once
// Where the two duel players' statistics come from before a match.

// Sets both players to preset 1 "Sudden Death", 2 "Normal" or 3 "Techno";
// any other number changes nothing.
void apply_duel_preset(int mode);
// "Laden": each player picks a slot file. False when X led back to the main menu.
bool pick_duel_slots();
// "Benutzer": each player edits their values. False when X led back to the main menu.
bool edit_duel_stats();

// The line-up screen on show, as the players see it by its title.
enum lineup_screen_kind {
    LINEUP_NONE = 0,     // no line-up screen
    LINEUP_SLOTS = 1,    // a player's slot picker ("SPIELER 1", "SPIELER 2")
    LINEUP_EDITOR = 2,   // a player's stat editor ("Benutzer 1", "Benutzer 2")
};
extern lineup_screen_kind lineup_screen;   // the line-up screen on show
extern int lineup_player;                  // whose it is: 0 the first player's, 1 the second's
// The two players' slot files are one machine's (a local game): the second
// player may not take the first player's slot. An online game, where each
// player's files are their own machine's, clears it while it runs.
extern bool duel_slots_shared;
