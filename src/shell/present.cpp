#include "shell/present.h"

#include "platform/platform.h"
#include "shell/game_objects.h"

presentation_state presentation = {};

// Where each channel starts when a campaign begins.
static const int CHANNEL_START[CYCLE_CHANNELS] = {48, 49, 50, 51, 52, 63, 216, 217, 218, 219, 220, 16, 20};

void present_frame()
{
    if (presentation.palette_cycling) {
        presentation.cycle_frame_counter++;
        if (presentation.cycle_frame_counter > 10) {
            presentation.cycle_frame_counter = 0;
            cycle_palette();
        }
    }
    blit(back_buffer, screen, 0, 0, 0, 20, 320, 200);
    platform().frame_presented();
}

void recall_presented_frame()
{
    blit(screen, back_buffer, 0, 20, 0, 0, 320, 200);
}

void erase_bitmap(BITMAP *bmp)
{
    clear_bitmap(bmp);
}

int init_palette_cycling()
{
    for (int i = 0; i < CYCLE_CHANNELS; i++)
        presentation.cycle_channels[i] = CHANNEL_START[i];
    presentation.cycle_direction = 1;
    return 0;
}

// Moves a channel one entry on within [first, last], wrapping to first.
static void advance_wrapping(int channel, int first, int last, int destination)
{
    presentation.cycle_channels[channel]++;
    if (presentation.cycle_channels[channel] > last)
        presentation.cycle_channels[channel] = first;
    presentation.work_palette[destination] = presentation.work_palette[presentation.cycle_channels[channel]];
}

void cycle_palette()
{
    // Five neighbours run through the blue ramp 48..58 one entry apart.
    for (int channel = 0; channel <= 4; channel++)
        advance_wrapping(channel, 48, 58, 255 - channel);
    advance_wrapping(5, 64, 72, 250);
    // Five more run through the warm ramp 216..223.
    for (int channel = 6; channel <= 10; channel++)
        advance_wrapping(channel, 216, 223, 253 - channel);

    // Two ping-pong channels share one direction; the second moves after the
    // first has turned it, so it swings over 19..25 rather than 16..22.
    presentation.cycle_channels[11] += presentation.cycle_direction;
    if (presentation.cycle_channels[11] > 21)
        presentation.cycle_direction = -1;
    if (presentation.cycle_channels[11] <= 16)
        presentation.cycle_direction = 1;
    presentation.work_palette[240] = presentation.work_palette[presentation.cycle_channels[11]];

    presentation.cycle_channels[12] += presentation.cycle_direction;
    presentation.work_palette[241] = presentation.work_palette[presentation.cycle_channels[12]];

    sys_set_palette(presentation.work_palette);
}
