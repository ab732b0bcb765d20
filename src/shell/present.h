#pragma once
// Showing the back buffer on the handheld screen, and the palette cycling
// that makes the campaign's stars and lights shimmer.

#include <allegro.h>

constexpr int CYCLE_CHANNELS = 13;

// The palette cycling and the palette it edits.
struct presentation_state {
    int palette_cycling;                   // non-zero: present_frame advances the cycling
    int cycle_frame_counter;               // frames presented since the last cycling step
    int cycle_channels[CYCLE_CHANNELS];    // palette entry each channel copies from now
    int cycle_direction;                   // +1 or -1, shared by the two ping-pong channels
    PALETTE work_palette;                  // tbild.pcx's palette, edited in place by the cycling
};

extern presentation_state presentation;

// Copies back_buffer to the screen at (0, 20); every 11th call while cycling is on
// also steps the palette.
void present_frame();
// Copies the picture present_frame last showed back into back_buffer: a screen
// drawn over the last frame of play shows it as the player saw it, without the
// blank squares the mission's erase step has since left in the buffer.
void recall_presented_frame();
// Clears a bitmap to palette index 0.
void erase_bitmap(BITMAP *bmp);
// Puts the cycling channels at their start values; returns 0.
int init_palette_cycling();
// One cycling step, then the whole palette is set from work_palette.
void cycle_palette();
