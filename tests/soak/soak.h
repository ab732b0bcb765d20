#pragma once
// The soak: the real game run headless from start-up under seeded random
// input, for as many frames as asked, checking the game's rules at every
// frame and counting the screens it gets to. Three tables say what it knows
// of the game; each new part of the game adds its rows to them:
//  - the screens it recognises on a presented frame,
//  - the rules that must hold at every frame,
//  - the ways a run starts (from start-up, now and then steered through the
//    menus to a part of the game chance seldom reaches, or straight into a
//    screen, as the shop).

#include <allegro.h>

#include <random>
#include <string>
#include <vector>

// A screen recognised on a presented frame (the whole 320x240 screen).
struct soak_screen {
    const char *name;
    bool (*showing)(BITMAP *frame);
};

// A rule of the game; returns "" while it holds, else what is wrong.
// `frame` counts the frames of the whole soak.
struct soak_rule {
    const char *name;
    std::string (*broken)(long frame);
};

// One way of running the game until it leaves (the run's time being up ends
// it from inside, as the close button would).
struct soak_entry {
    const char *name;
    void (*run)(std::mt19937 &random);
    // Null, or the controls to hold in place of the random ones on the screen
    // shown last (its name in the screen table) at that virtual time: leads
    // the run through the menus to a part of the game chance seldom reaches.
    unsigned (*steer)(const char *screen, long now_ms, unsigned random_controls);
};

// The music playing in the run: its datafile index, -1 for none. Kept by the
// soak from the back end's calls.
extern int soak_music;

const std::vector<soak_screen> &soak_screens();
const std::vector<soak_rule> &soak_rules();
const std::vector<soak_entry> &soak_entries();

// Before every run: the slot files the soak keeps in its folder for the late
// missions (slot 4 at mission 4, slot 5 at mission 5) are put back if gone.
void soak_prepare_folder();
