/*
 * Plays fights in a loop and turns each result into a score, an explosion and a tally screen. The
 * fight leaves its outcome in the ships' destroyed flags; the loop reads them, raises duel.wins
 * and draws into back_buffer, which present_frame shows. A quit leaves at once, with nothing
 * counted or drawn. duel.wins is not zeroed here, so counting goes on from what it holds on entry.
 */
#include "duel/match.h"

#include "duel/fight.h"
#include "duel/state.h"
#include "platform/platform.h"
#include "shell/assets.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

// Wins a player needs to take the match.
constexpr int32_t WINS_NEEDED = 5;

// The survivor's idle sprite beside the loser's explosion, then the empty place.
static void explode(int loser)
{
    const duel_ship &survivor = duel.ships[1 - loser];
    const duel_ship &wreck = duel.ships[loser];
    const int survivor_sprite = loser == 1 ? SPR_SHIP1_IDLE_UP : SPR_SHIP2_IDLE_UP;
    blit(duel_picture(survivor_sprite), back_buffer, 0, 0, survivor.x, survivor.y, 15, 15);
    // The explosion pictures must have consecutive indices, since the loop counts through them.
    for (int frame = SPR_EXPLOSION_1; frame <= SPR_EXPLOSION_6; frame++) {
        blit(duel_picture(frame), back_buffer, 0, 0, wreck.x, wreck.y, 15, 15);
        present_frame();
        sys_rest(50);
    }
    blit(blank_15x15, back_buffer, 0, 0, wreck.x, wreck.y, 15, 15);
    present_frame();
    sys_rest(1000);
}

// The won fights as tokens: the first player's row above the second's.
static void show_tally()
{
    erase_bitmap(back_buffer);
    // Tokens stand 60 pixels apart, so a fifth one covers columns 240 to 299 of the row.
    for (int i = 0; i < duel.wins[0]; i++)
        blit(duel_picture(SPR_WIN_TOKEN_1), back_buffer, 0, 0, 60 * i, 30, 60, 60);
    for (int i = 0; i < duel.wins[1]; i++)
        blit(duel_picture(SPR_WIN_TOKEN_2), back_buffer, 0, 0, 60 * i, 120, 60, 60);
    present_frame();
    sys_rest(1000);
}

static void show_winner(int picture)
{
    blit(duel_picture(picture), back_buffer, 0, 0, 0, 0, 320, 200);
    present_frame();
    sys_rest(3000);
}

void run_duel_match(int16_t arena)
{
    for (;;) {
        const fight_result result = run_duel_fight(arena);
        if (result == FIGHT_QUIT)
            return;
        sys_stop_midi();
        sys_play_sample(duel_sample(SND_EXPLOSION), 255);
        // The two tests are independent: when both ships are destroyed, both players score. From
        // 4:4 that gives 5:5, and the order of the checks below shows the second player as winner.
        if (duel.ships[1].destroyed) {
            duel.wins[0]++;
            explode(1);
        }
        if (duel.ships[0].destroyed) {
            duel.wins[1]++;
            explode(0);
        }
        show_tally();
        // The second player's fifth win is looked at first.
        if (duel.wins[1] >= WINS_NEEDED) {
            show_winner(BMP_DUEL_WINNER_2);
            return;
        }
        if (duel.wins[0] >= WINS_NEEDED) {
            show_winner(BMP_DUEL_WINNER_1);
            return;
        }
    }
}
