#include "campaign/boss.h"

#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <allegro.h>

#include <cstdlib>

// Sizes of the boss's pictures.
constexpr int BOSS_W = 29;
constexpr int BOSS_H = 31;
constexpr int BOMB_SIZE = 10;
constexpr int FAN_SHOT_SIZE = 5;

// Where mission 4 puts the boss: in the middle, a hundred rows above the screen.
constexpr int32_t BOSS_START_X = 145;
constexpr int32_t BOSS_START_Y = -100;
// The sweep turns when the boss has gone past these.
constexpr int32_t BOSS_LEFT_TURN = 0;
constexpr int32_t BOSS_RIGHT_TURN = 291;

// Strength: 10 goes with every hit.
constexpr int32_t BOSS_HIT_DAMAGE = 10;
// Strength for a difficulty the game does not know (only a damaged slot file
// has one): as on "Leicht", so that such a game can still be finished.
constexpr int32_t BOSS_HP_UNKNOWN = 100;
// What one fan shot takes from the ship: the whole bar.
constexpr int32_t FAN_SHOT_DAMAGE = 50;

// One bomb in this many frames, on average, while the boss is idle.
constexpr int ATTACK_ROLL = 30;
// The bomb drops below the boss's middle and bursts below this row.
constexpr int32_t BOMB_OFFSET_X = 9;
constexpr int32_t BURST_ROW = 70;
// The spread ends when the middle shot is this far from the second one.
constexpr int32_t SPREAD_WIDTH = 79;
// The fan falls this fast and the attack is over below this row.
constexpr int32_t FAN_FALL = 5;
constexpr int32_t FALLEN_ROW = 200;
// Sideways speed of each fan shot during the spread, leftmost first.
static const int32_t FAN_SPREAD[BOSS_FAN_SHOTS] = {-2, -1, 0, 1, 2};

// Where the fan shots wait before the first attack: below the play area, as
// every attack leaves them, out of sight and out of the ship's reach.
constexpr int32_t FAN_PARKED_Y = 210;

// A hit on the boss puts the shot here; the next frame moves it once more and ends it.
constexpr int32_t SPENT_SHOT_Y = -1;
constexpr int32_t SHOT_SPEED = 3;

// The break-up: five pictures 100 ms each, then the wreck for a second.
constexpr int BREAKUP_PICTURE_MS = 100;
constexpr int WRECK_MS = 1000;

static BITMAP *picture(int index)
{
    return static_cast<BITMAP *>(game_data[index].dat);
}

static SAMPLE *sample(int index)
{
    return static_cast<SAMPLE *>(game_data[index].dat);
}

static int32_t boss_hp_for(int difficulty)
{
    switch (difficulty) {
    case 1: return 100;
    case 2: return 200;
    case 3: return 400;
    default: return BOSS_HP_UNKNOWN;
    }
}

int32_t boss_points_for(int difficulty)
{
    switch (difficulty) {
    case 1: return 6000;
    case 2: return 12000;
    case 3: return 24000;
    default: return 0;
    }
}

// The fan shots are out from the burst to the end of their fall.
static bool fan_out(const campaign_state &state)
{
    return state.boss_state >= BOSS_BURST && state.boss_state <= BOSS_FAN_FALLING;
}

static bool in_window(int32_t d, int32_t low, int32_t high)
{
    return d >= low && d <= high;
}

void boss_start(campaign_state &state, int difficulty)
{
    state.boss_active = true;
    state.boss_x = BOSS_START_X;
    state.boss_y = BOSS_START_Y;
    state.boss_hp = boss_hp_for(difficulty);
    state.boss_state = BOSS_IDLE;
    // The boss comes down sweeping to the right.
    state.boss_moving_left = false;
    state.bomb_x = state.boss_x + BOMB_OFFSET_X;
    state.bomb_y = FAN_PARKED_Y;
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        state.fan_x[i] = state.bomb_x;
        state.fan_y[i] = FAN_PARKED_Y;
    }
}

void boss_draw_strength_bar(const campaign_state &state)
{
    // The right-hand part of the bar picture, ending at x 50: 8 points a column.
    int w = state.boss_hp / 8;
    if (w > 0)
        blit(picture(SPR_HEALTH_BAR), back_buffer, 50 - w, 0, 50 - w, 0, w, 10);
}

void boss_draw(const campaign_state &state)
{
    masked_blit(picture(SPR_BOSS), back_buffer, 0, 0, state.boss_x, state.boss_y, BOSS_W, BOSS_H);
    if (state.boss_state == BOSS_BOMB_FALLING) {
        masked_blit(picture(SPR_BOSS_BOMB), back_buffer, 0, 0, state.bomb_x, state.bomb_y, BOMB_SIZE, BOMB_SIZE);
    } else if (fan_out(state)) {
        for (int i = 0; i < BOSS_FAN_SHOTS; i++)
            masked_blit(picture(SPR_BOSS_SHOT), back_buffer, 0, 0, state.fan_x[i], state.fan_y[i], FAN_SHOT_SIZE,
                        FAN_SHOT_SIZE);
    }
}

void boss_erase(const campaign_state &state)
{
    if (state.boss_state == BOSS_BOMB_FALLING) {
        blit(blank_15x15, back_buffer, 0, 0, state.bomb_x, state.bomb_y, BOMB_SIZE, BOMB_SIZE);
    } else if (fan_out(state)) {
        for (int i = 0; i < BOSS_FAN_SHOTS; i++)
            blit(blank_15x15, back_buffer, 0, 0, state.fan_x[i], state.fan_y[i], FAN_SHOT_SIZE, FAN_SHOT_SIZE);
    }
}

// The break-up, shown at once while everything else stands still.
static void break_up(campaign_state &state)
{
    profile.score += boss_points_for(profile.difficulty);
    sys_play_sample(sample(SND_EXPLOSION), 255);
    // Over the frame just shown, not over the squares this frame's erase left.
    recall_presented_frame();
    for (int index = SPR_BOSS_BREAKUP_1; index <= SPR_BOSS_BREAKUP_5; index++) {
        blit(picture(index), back_buffer, 0, 0, state.boss_x, state.boss_y, BOSS_W, BOSS_H);
        present_frame();
        sys_rest(BREAKUP_PICTURE_MS);
    }
    blit(picture(SPR_BOSS_WRECK), back_buffer, 0, 0, state.boss_x, state.boss_y, BOSS_W, BOSS_H);
    present_frame();
    sys_rest(WRECK_MS);
    // Nothing is left to fight: the mission's end test passes two frames on.
    state.enemy_count = 0;
    state.tick = 10000;
    state.boss_active = false;
}

void boss_take_hits(campaign_state &state)
{
    // A shot that has hit the boss comes here once more, one step on, while
    // it ends; during the descent it would still lie inside the window.
    if (state.shot_y == SPENT_SHOT_Y - SHOT_SPEED)
        return;
    if (!in_window(state.shot_x - state.boss_x, -3, BOSS_W) || !in_window(state.shot_y - state.boss_y, -3, BOSS_H))
        return;
    state.shot_y = SPENT_SHOT_Y;
    sys_play_sample(sample(SND_HIT), 255);
    state.boss_hp -= BOSS_HIT_DAMAGE;
    if (state.boss_hp <= 0)
        break_up(state);
}

void boss_fan_hits_ship(campaign_state &state)
{
    // The shots stay where they are: one still inside the window hurts again next frame.
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        if (in_window(state.fan_x[i] - state.ship_x, -5, 15) && in_window(state.fan_y[i] - state.ship_y, -5, 15)) {
            sys_play_sample(sample(SND_EXPLOSION), 255);
            state.health -= FAN_SHOT_DAMAGE;
        }
    }
}

void boss_move_and_attack(campaign_state &state)
{
    if (state.boss_moving_left) {
        state.boss_x--;
        if (state.boss_x < BOSS_LEFT_TURN)
            state.boss_moving_left = false;
    } else {
        state.boss_x++;
        if (state.boss_x > BOSS_RIGHT_TURN)
            state.boss_moving_left = true;
    }
    // On the way down it only comes closer.
    if (state.boss_y < 0) {
        state.boss_y++;
        return;
    }

    int roll = std::rand() % ATTACK_ROLL;
    if (state.boss_state == BOSS_IDLE && roll == 1) {
        state.bomb_x = state.boss_x + BOMB_OFFSET_X;
        state.bomb_y = state.boss_y + BOSS_H;
        state.boss_state = BOSS_BOMB_FALLING;
    }

    switch (state.boss_state) {
    case BOSS_BOMB_FALLING:
        state.bomb_y++;
        if (state.bomb_y > BURST_ROW)
            state.boss_state = BOSS_BURST;
        break;
    case BOSS_BURST:
        for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
            state.fan_x[i] = state.bomb_x;
            state.fan_y[i] = state.bomb_y;
        }
        state.boss_state = BOSS_FAN_SPREADING;
        break;
    case BOSS_FAN_SPREADING:
        for (int i = 0; i < BOSS_FAN_SHOTS; i++)
            state.fan_x[i] += FAN_SPREAD[i];
        if (state.fan_x[2] - state.fan_x[1] > SPREAD_WIDTH)
            state.boss_state = BOSS_FAN_FALLING;
        break;
    case BOSS_FAN_FALLING:
        for (int i = 0; i < BOSS_FAN_SHOTS; i++)
            state.fan_y[i] += FAN_FALL;
        if (state.fan_y[0] > FALLEN_ROW)
            state.boss_state = BOSS_IDLE;
        break;
    default:
        break;
    }
}
