#include "campaign/mission.h"

#include "campaign/boss.h"
#include "campaign/spawn_schedules.h"
#include "platform/platform.h"
#include "profile/profile.h"
#include "shell/assets.h"
#include "shell/input.h"
#include "shell/present.h"
#include "shell/game_objects.h"

#include <cstdlib>

namespace {

constexpr int SPRITE_SIZE = 15;        // ship, enemies and explosion are 15x15
constexpr int SHOT_SIZE = 3;           // the ship's and the enemies' shots are 3x3
constexpr int PLAY_W = 320;            // the play area is the back buffer
constexpr int PLAY_H = 200;
constexpr int SHIP_MAX_X = 305;        // the stick stops the ship at 0 and here
constexpr int SWEEP_TURN_X = 304;      // beyond it a sweeper turns left; below 1 it turns right
constexpr int SHOT_SPEED = 3;          // the ship's shot climbs this far a frame
constexpr int ENEMY_SHOT_SPEED = 2;    // an enemy shot falls this far a frame
constexpr int FALLER_SPEED = 2;
constexpr int LAST_ROW = 199;          // beyond it shots are fired anew and fallers gone
constexpr int EXPLOSION_STEPS = 35;    // frames an explosion lasts
constexpr int EXPLOSION_STEP_FRAMES = 5;  // frames each of its pictures stays
constexpr int LOST_SHIP_HEALTH = 200;  // a lost ship's health, so it is lost only once
constexpr int HEALTH_BAR_W = 50;
constexpr int HEALTH_BAR_H = 10;
constexpr int ENEMY_SHOT_HIT = 210;    // an enemy shot that hit is moved here, fired anew at once

// Status line colours of the difficulty words.
constexpr int SCORE_COLOUR = 14;
const char *const DIFFICULTY_WORDS[3] = {"Leicht", "Mittel", "Schwer"};
const int DIFFICULTY_COLOURS[3] = {10, 219, 4};

// Points and damage by difficulty 1, 2 and 3.
const int32_t POINTS_GUNNER[3] = {25, 50, 100};  // a seeker, sweeper or tracker shot down
const int32_t POINTS_FALLER[3] = {100, 200, 400};
const int32_t DAMAGE_ENEMY_SHOT[3] = {5, 10, 20};
const int32_t DAMAGE_SEEKER_TOUCH[3] = {10, 20, 40};
const int32_t DAMAGE_FALLER_TOUCH[3] = {15, 30, 60};

int32_t by_difficulty(const int32_t (&values)[3])
{
    int d = profile.difficulty;
    return d >= 1 && d <= 3 ? values[d - 1] : 0;
}

BITMAP *picture(int index)
{
    return static_cast<BITMAP *>(game_data[index].dat);
}

void play(int sample_index)
{
    sys_play_sample(static_cast<SAMPLE *>(game_data[sample_index].dat), 255);
}

bool within(int32_t difference, int32_t low, int32_t high)
{
    return difference >= low && difference <= high;
}

bool fires(const enemy &e)
{
    return e.kind == ENEMY_SWEEPER || e.kind == ENEMY_TRACKER;
}

int sprite_of(int32_t kind)
{
    switch (kind) {
    case ENEMY_SEEKER: return SPR_ENEMY_SEEKER;
    case ENEMY_SWEEPER: return SPR_ENEMY_SWEEPER;
    case ENEMY_TRACKER: return SPR_ENEMY_TRACKER;
    default: return SPR_ENEMY_FALLER;
    }
}

// Removes the enemy at list index i; the later ones move down one place.
void remove_enemy(campaign_state &s, int i)
{
    for (int j = i; j < s.enemy_count - 1; j++)
        s.enemies[j] = s.enemies[j + 1];
    s.enemy_count--;
}

// A new enemy at the end of the list; with the list full it takes the last place.
void spawn_enemy(campaign_state &s, int32_t kind)
{
    s.enemy_count++;
    if (s.enemy_count > MAX_ENEMIES)
        s.enemy_count = MAX_ENEMIES;
    enemy &e = s.enemies[s.enemy_count - 1];
    e.kind = kind;
    switch (kind) {
    case ENEMY_SEEKER:
        e.x = 3 * (std::rand() % 102);
        e.y = -20;
        break;
    case ENEMY_SWEEPER:
        e.x = -15;
        e.y = std::rand() % 100;
        e.shot_x = e.x + 7;
        e.shot_y = e.y + 15;
        e.moving_left = false;
        break;
    case ENEMY_TRACKER:
        e.x = 315;
        e.y = std::rand() % 100;
        // Beside the screen: this first shot falls unseen.
        e.shot_x = e.x + 7;
        e.shot_y = e.y + 15;
        break;
    case ENEMY_FALLER:
        e.x = 3 * (std::rand() % 102);
        e.y = -15;
        break;
    }
}

// The background is drawn in every frame, at the current row, so that it
// covers what the last frame's erase blanked. The window climbs the buffer one
// row every second frame; once row 1 has been at the top the buffer is
// refilled so the rows just shown come round again at the bottom, and the
// picture scrolls on without a seam.
void scroll_background(campaign_state &s)
{
    blit(s.background, back_buffer, 0, s.scroll_row, 0, 0, PLAY_W, PLAY_H);
    if (!s.half_step) {
        s.half_step = true;
        return;
    }
    s.half_step = false;
    s.scroll_row--;
    if (s.scroll_row < 1) {
        fill_mission_background(s.background, s.scroll_flipped);
        s.scroll_row = 200;
        s.scroll_flipped = !s.scroll_flipped;
    }
}

void draw_health_bar(const campaign_state &s)
{
    if (s.ship_destroyed || s.health <= 0)
        return;
    blit(picture(SPR_HEALTH_BAR), back_buffer, HEALTH_BAR_W - s.health, 0, PLAY_W - s.health, 0, s.health,
         HEALTH_BAR_H);
}

// Each of the six pictures stays five frames; the seventh step wipes the
// explosion; steps 1 to 4 show nothing.
void explosion_step(campaign_state &s)
{
    if (s.explosion_frame <= 0)
        return;
    int step = s.explosion_frame / EXPLOSION_STEP_FRAMES;
    BITMAP *shown = nullptr;
    if (step >= 1 && step <= 6)
        shown = picture(SPR_EXPLOSION_1 + step - 1);
    else if (step == 7)
        shown = blank_15x15;
    if (shown)
        blit(shown, back_buffer, 0, 0, s.explosion_x, s.explosion_y, SPRITE_SIZE, SPRITE_SIZE);
    if (++s.explosion_frame > EXPLOSION_STEPS)
        s.explosion_frame = 0;
}

void draw_status_line()
{
    textprintf(back_buffer, font, 10, 10, SCORE_COLOUR, "%d", static_cast<int>(profile.score));
    int d = profile.difficulty;
    if (d >= 1 && d <= 3)
        textout_centre(back_buffer, font, DIFFICULTY_WORDS[d - 1], 160, 10, DIFFICULTY_COLOURS[d - 1]);
}

void draw_enemies(const campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        const enemy &e = s.enemies[i];
        masked_blit(picture(sprite_of(e.kind)), back_buffer, 0, 0, e.x, e.y, SPRITE_SIZE, SPRITE_SIZE);
        if (fires(e))
            masked_blit(picture(SPR_ENEMY_SHOT), back_buffer, 0, 0, e.shot_x, e.shot_y, SHOT_SIZE, SHOT_SIZE);
    }
}

void erase_moving_things(const campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++)
        blit(blank_15x15, back_buffer, 0, 0, s.enemies[i].x, s.enemies[i].y, SPRITE_SIZE, SPRITE_SIZE);
    blit(blank_15x15, back_buffer, 0, 0, s.ship_x, s.ship_y, SPRITE_SIZE, SPRITE_SIZE);
    for (int i = 0; i < s.enemy_count; i++)
        if (fires(s.enemies[i]))
            blit(blank_3x3, back_buffer, 0, 0, s.enemies[i].shot_x, s.enemies[i].shot_y, SHOT_SIZE, SHOT_SIZE);
    if (s.boss_active)
        boss_erase(s);
    if (s.shot_active)
        blit(blank_3x3, back_buffer, 0, 0, s.shot_x, s.shot_y, SHOT_SIZE, SHOT_SIZE);
}

// The first enemy in list order under the shot takes it. True when one did.
bool shot_hits_enemy(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        const enemy &e = s.enemies[i];
        if (!within(s.shot_x - e.x, -2, 17) || !within(s.shot_y - e.y, -2, 17))
            continue;
        profile.score += points_for(e.kind);
        sys_stop_sample(static_cast<SAMPLE *>(game_data[SND_EXPLOSION].dat));
        play(SND_EXPLOSION);
        s.explosion_frame = 1;
        s.explosion_x = e.x;
        s.explosion_y = e.y;
        s.shot_active = false;
        remove_enemy(s, i);
        return true;
    }
    return false;
}

// A shot that has just left the top still takes part in this frame's test.
void move_ship_shot(campaign_state &s)
{
    if (!s.shot_active)
        return;
    s.shot_y -= SHOT_SPEED;
    if (s.shot_y < 0)
        s.shot_active = false;
    if (!shot_hits_enemy(s) && s.boss_active)
        boss_take_hits(s);
}

void enemy_shots_hit_ship(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        enemy &e = s.enemies[i];
        if (!fires(e) || !within(e.shot_x - s.ship_x, -3, 15) || !within(e.shot_y - s.ship_y, -3, 15))
            continue;
        play(SND_HIT);
        // Below the last row: the enemy's pass fires it anew in this frame.
        e.shot_y = ENEMY_SHOT_HIT;
        s.health -= enemy_shot_damage();
    }
}

// An enemy shot falls; once past the last row the enemy fires the next one.
void enemy_shot_falls(enemy &e)
{
    e.shot_y += ENEMY_SHOT_SPEED;
    if (e.shot_y > LAST_ROW) {
        play(SND_SHOT);
        e.shot_x = e.x + 7;
        e.shot_y = e.y + 15;
    }
}

// A seeker that has reached the ship's row vanishes; the one that moves into
// its place waits for the next frame.
void seeker_pass(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        enemy &e = s.enemies[i];
        if (e.kind != ENEMY_SEEKER)
            continue;
        if (e.y == s.ship_y) {
            remove_enemy(s, i);
            continue;
        }
        if (e.x > s.ship_x)
            e.x--;
        if (e.x < s.ship_x)
            e.x++;
        if (e.y > s.ship_y)
            e.y--;
        if (e.y < s.ship_y)
            e.y++;
    }
}

void sweeper_pass(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        enemy &e = s.enemies[i];
        if (e.kind != ENEMY_SWEEPER)
            continue;
        enemy_shot_falls(e);
        if (s.half_step)
            e.x += e.moving_left ? -1 : 1;
        if (e.x < 1)
            e.moving_left = false;
        if (e.x > SWEEP_TURN_X)
            e.moving_left = true;
    }
}

void tracker_pass(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        enemy &e = s.enemies[i];
        if (e.kind != ENEMY_TRACKER)
            continue;
        enemy_shot_falls(e);
        if (s.half_step) {
            if (e.x < s.ship_x)
                e.x++;
            if (e.x > s.ship_x)
                e.x--;
        }
    }
}

// A faller that has passed the last row is gone; the one that moves into its
// place waits for the next frame.
void faller_pass(campaign_state &s)
{
    for (int i = 0; i < s.enemy_count; i++) {
        enemy &e = s.enemies[i];
        if (e.kind != ENEMY_FALLER)
            continue;
        e.y += FALLER_SPEED;
        if (e.y > LAST_ROW)
            remove_enemy(s, i);
    }
}

// Whoever touches the ship does its damage and gets the ship's shot placed on
// it, which destroys it (with points) at the start of the next frame's shot
// test. Of several, the shot goes to the leftmost, then the highest on
// screen, then the one latest in the list.
void contact_test(campaign_state &s)
{
    const enemy *target = nullptr;
    for (int i = 0; i < s.enemy_count; i++) {
        const enemy &e = s.enemies[i];
        if (!within(s.ship_x - e.x, -15, 15) || !within(s.ship_y - e.y, 0, 15))
            continue;
        s.health -= touch_damage(e.kind);
        if (!target || e.x < target->x || (e.x == target->x && e.y <= target->y))
            target = &e;
    }
    if (target) {
        s.shot_active = true;
        s.shot_x = target->x + 5;
        s.shot_y = target->y + 5;
    }
}

} // namespace

int32_t points_for(int32_t kind)
{
    return by_difficulty(kind == ENEMY_FALLER ? POINTS_FALLER : POINTS_GUNNER);
}

int32_t enemy_shot_damage()
{
    return by_difficulty(DAMAGE_ENEMY_SHOT);
}

int32_t touch_damage(int32_t kind)
{
    if (kind == ENEMY_SEEKER)
        return by_difficulty(DAMAGE_SEEKER_TOUCH);
    if (kind == ENEMY_FALLER)
        return by_difficulty(DAMAGE_FALLER_TOUCH);
    return 0;
}

void fill_mission_background(BITMAP *background, bool halves_swapped)
{
    BITMAP *source = picture(BMP_MISSION_BACKGROUND);
    int upper_from = halves_swapped ? 200 : 0;
    blit(source, background, 0, upper_from, 0, 0, PLAY_W, 200);
    blit(source, background, 0, 200 - upper_from, 0, 200, PLAY_W, 200);
}

bool mission_frame(campaign_state &s)
{
    for_each_spawn_at(s.tick, [&s](int32_t kind) { spawn_enemy(s, kind); });
    s.tick++;
    scroll_background(s);
    if (s.boss_active)
        boss_draw_strength_bar(s);
    draw_health_bar(s);
    if (s.health < 1) {
        s.ship_destroyed = true;
        s.explosion_frame = 1;
        s.health = LOST_SHIP_HEALTH;
    }
    // The lost ship's explosion stays where the (unseen) ship is.
    if (s.ship_destroyed) {
        s.explosion_x = s.ship_x;
        s.explosion_y = s.ship_y;
    }
    explosion_step(s);
    draw_status_line();
    draw_enemies(s);
    if (s.boss_active)
        boss_draw(s);
    if (s.shot_active)
        masked_blit(picture(SPR_PLAYER_SHOT), back_buffer, 0, 0, s.shot_x, s.shot_y, SHOT_SIZE, SHOT_SIZE);
    if (!s.ship_destroyed)
        masked_blit(picture(SPR_SHIP1_MOVE_UP), back_buffer, 0, 0, s.ship_x, s.ship_y, SPRITE_SIZE, SPRITE_SIZE);
    present_frame();
    if (s.ship_destroyed && s.explosion_frame == 0)
        return true;
    sys_rest(MISSION_REST_MS);
    erase_moving_things(s);

    sys_poll_joystick();
    if (pad_left() && s.ship_x > 0)
        s.ship_x--;
    if (pad_right() && s.ship_x < SHIP_MAX_X)
        s.ship_x++;
    if (button_held(BUTTON_B) && !s.shot_active) {
        play(SND_SHOT);
        s.shot_active = true;
        s.shot_x = s.ship_x + 6;
        s.shot_y = s.ship_y;
    }
    move_ship_shot(s);
    if (s.boss_active)
        boss_fan_hits_ship(s);
    enemy_shots_hit_ship(s);
    seeker_pass(s);
    sweeper_pass(s);
    tracker_pass(s);
    faller_pass(s);
    if (s.boss_active)
        boss_move_and_attack(s);
    contact_test(s);
    return false;
}
