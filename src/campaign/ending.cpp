#include "campaign/ending.h"

#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/input.h"
#include "shell/menu_kit.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

// The credits picture: as wide as the screen and tall enough for every line.
constexpr int CREDITS_W = 320;
constexpr int CREDITS_H = 1000;
// The picture's row shown at the top of the screen, first and last step: the
// text rises from below the screen and leaves the buffer blank at the end.
constexpr int FIRST_ROW = -100;
constexpr int LAST_ROW = 1000;
// One scroll step waits this long, unless L is held.
constexpr int STEP_MS = 30;
// After the joke the jingle plays this long before the boss comes.
constexpr int JOKE_MS = 3000;

// Colours of the credits.
constexpr int COLOUR_GREETING = 4;
constexpr int COLOUR_ROLE = 14;
constexpr int COLOUR_NAME = 1;
constexpr int COLOUR_CLOSING = 15;

struct credits_line {
    int y;              // top of the line in the credits picture
    const char *text;
    int colour;
};

// Every person stands twice: given name first, then family name first.
static const credits_line CREDITS[] = {
    {90, "Gratulation! Sie haben Veltrano ausgespielt!", COLOUR_GREETING},
    {280, "Programmierung", COLOUR_ROLE},
    {300, "Konrad Ebelhoff", COLOUR_NAME},
    {310, "Ebelhoff Konrad", COLOUR_NAME},
    {380, "Grafik", COLOUR_ROLE},
    {400, "Matthis Ebelhoff", COLOUR_NAME},
    {410, "Ebelhoff Matthis", COLOUR_NAME},
    {480, "Konzept", COLOUR_ROLE},
    {500, "Konrad Ebelhoff", COLOUR_NAME},
    {510, "Ebelhoff Konrad", COLOUR_NAME},
    {520, "Matthis Ebelhoff", COLOUR_NAME},
    {530, "Ebelhoff Matthis", COLOUR_NAME},
    {580, "Leveldesign", COLOUR_ROLE},
    {600, "Matthis Ebelhoff", COLOUR_NAME},
    {610, "Ebelhoff Matthis", COLOUR_NAME},
    {680, "Tester", COLOUR_ROLE},
    {700, "Konrad Ebelhoff", COLOUR_NAME},
    {710, "Ebelhoff Konrad", COLOUR_NAME},
    {720, "Matthis Ebelhoff", COLOUR_NAME},
    {730, "Ebelhoff Matthis", COLOUR_NAME},
    {800, "Vielen Dank an die restlichen Mitwirkenden", COLOUR_GREETING},
    {900, "Danke fuers Spielen - bis zum naechsten Flug!", COLOUR_CLOSING},
};

static const char JOKE[] = "Uuuups! Wir haben den Endgegner vergessen!";

// The credits picture, destroyed however the credits end, also when the
// window is closed while they run.
struct credits_picture {
    BITMAP *bitmap = create_bitmap(CREDITS_W, CREDITS_H);
    credits_picture() = default;
    credits_picture(const credits_picture &) = delete;
    credits_picture &operator=(const credits_picture &) = delete;
    ~credits_picture() { destroy_bitmap(bitmap); }
};

void play_ending(int stage)
{
    const credits_picture picture;
    BITMAP *credits = picture.bitmap;
    sys_stop_sample(static_cast<SAMPLE *>(game_data[SND_GAME_LOOP].dat));
    sys_play_midi(static_cast<MIDI *>(game_data[MUS_CREDITS].dat), true);

    erase_bitmap(credits);
    for (const credits_line &line : CREDITS)
        textout_centre(credits, message_font(), line.text, CREDITS_W / 2, line.y, line.colour);

    // blit clips to the picture: above its top and below its bottom the
    // buffer keeps what it held, so the last screen of play stays above the
    // rising text at first, and the blank last row wipes the buffer at the end.
    for (int row = FIRST_ROW; row <= LAST_ROW; row++) {
        blit(credits, back_buffer, 0, row, 0, 0, CREDITS_W, 200);
        present_frame();
        sys_poll_joystick();
        // L runs the credits at full speed.
        if (!button_held(BUTTON_L))
            sys_rest(STEP_MS);
    }
    sys_stop_midi();

    if (stage == 1) {
        textout_centre(back_buffer, message_font(), JOKE, CREDITS_W / 2, 90, COLOUR_GREETING);
        present_frame();
        sys_set_volume(150, 255);
        // The jingle goes on through the boss fight.
        sys_play_midi(static_cast<MIDI *>(game_data[MUS_JINGLE].dat), true);
        sys_rest(JOKE_MS);
    }
}
