#pragma once
// The two screens between the campaign and its slot files: "NEUES SPIEL",
// which makes a fresh profile, and the weapons shop "MULTIPLAY-WAFFEN KAUFEN",
// where campaign points buy duel firepower and defence.

#include <cstdint>

// Points one purchase costs, for either statistic.
constexpr int SHOP_PRICE = 3000;
// A fresh profile's duel statistics.
constexpr int16_t NEW_FIREPOWER = 10;
constexpr int16_t NEW_DEFENCE = 50;
// What one purchase adds.
constexpr int16_t FIREPOWER_STEP = 2;
constexpr int16_t DEFENCE_STEP = 10;

// Loads the profile of current_slot; when the slot has no file, runs new_game.
void load_or_new_profile();
// "NEUES SPIEL": the player picks the difficulty; the fresh profile
// (mission 0, no points, firepower 10, defence 50) is saved at once.
void new_game();
// The shop after a won mission (not after a new game, mission 0), then the
// save. Texts are drawn on colour 0 meanwhile; transparent again afterwards.
void shop_and_save();
// The shop screen; returns when the player picks "Ende".
void weapons_shop();
