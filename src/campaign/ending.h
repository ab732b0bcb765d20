#pragma once
// The end credits: stage 1 is the false ending before the boss (with the joke
// and the jingle), stage 2 (and any other value) the real one.

void play_ending(int stage);
