#include "campaign_pilot.h"

#include "campaign/spawn_schedules.h"
#include "platform/desktop.h"
#include "profile/profile.h"
#include "shell/present.h"
#include "shell/game_objects.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

// --- the platform

piloted_platform::piloted_platform(input_script script) : headless_platform(std::move(script)) {}

void piloted_platform::poll_joystick()
{
    headless_platform::poll_joystick();
    int answer = controller ? controller() : -1;
    if (answer >= 0) {
        input_word(static_cast<unsigned>(answer)).show(joy[0]);
    }
    if (after_poll)
        after_poll();
}

void piloted_platform::stop_library()
{
    if (title_image)
        destroy_bitmap(title_image);
    title_image = nullptr;
    headless_platform::stop_library();
}

// --- the rig

mission_rig::mission_rig()
{
    folder.add_game_files();
    platform.object_index = game_object_index;
    platform_select(&platform);
    if (!platform.start_library() || !platform.open_screen())
        return;
    platform.install_joystick();
    game_data = load_datafile("veltrano.dat");
    if (!game_data)
        return;
    text_mode(-1);
    back_buffer = create_bitmap(320, 200);
    blank_15x15 = create_bitmap(15, 15);
    blank_3x3 = create_bitmap(3, 3);
    started = begin_campaign(state);
}

mission_rig::~mission_rig()
{
    leave_campaign(state);
    release_game_objects();
    platform.stop_library();
}

bool mission_rig::begin(int mission, int difficulty)
{
    profile = profile_record{0, mission, 10, 50, static_cast<int16_t>(difficulty), 0, 0};
    // Nothing held from an earlier run: the quit test reads the last poll.
    platform.poll_joystick();
    return begin_mission(state);
}

int mission_rig::count_events(const std::string &text, size_t from) const
{
    int n = 0;
    const auto &events = platform.events();
    for (size_t i = from; i < events.size(); i++)
        n += events[i].text == text;
    return n;
}

// --- the pilot

namespace {

constexpr int SHIP_ROW = 180;
constexpr int RIGHT_STOP = 305;

// Something falling two rows a frame that hurts the ship while its x lies in
// [x_low, x_high] and its y in [y_low, y_high].
struct threat {
    int x_low, x_high;  // ship positions it hurts
    int frames;         // frames until it reaches the ship's row
    int frames_past;    // frames until it has passed it
};

std::vector<threat> threats(const campaign_state &s)
{
    std::vector<threat> found;
    for (int i = 0; i < s.enemy_count; i++) {
        const enemy &e = s.enemies[i];
        if (e.kind == ENEMY_SWEEPER || e.kind == ENEMY_TRACKER) {
            // An enemy shot hits while shot_y - ship_y is in [-3, 15].
            if (e.shot_y > SHIP_ROW + 15 || e.shot_y < 60)
                continue;
            found.push_back({e.shot_x - 15, e.shot_x + 3, (SHIP_ROW - 3 - e.shot_y) / 2,
                             (SHIP_ROW + 15 - e.shot_y) / 2 + 1});
        } else if (e.kind == ENEMY_FALLER) {
            // A faller touches while its y is in [165, 180].
            if (e.y > SHIP_ROW || e.y < 40)
                continue;
            found.push_back({e.x - 15, e.x + 15, (SHIP_ROW - 15 - e.y) / 2, (SHIP_ROW - e.y) / 2 + 1});
        }
    }
    return found;
}

// How bad it is to stand at x now, with the threats on their way: a threat
// the ship can no longer leave in time weighs most.
long danger_at(int x, const std::vector<threat> &list)
{
    long danger = 0;
    for (const threat &t : list) {
        if (x < t.x_low || x > t.x_high)
            continue;
        int out_left = t.x_low - 1 >= 0 ? x - (t.x_low - 1) : INT_MAX / 2;
        int out_right = t.x_high + 1 <= RIGHT_STOP ? (t.x_high + 1) - x : INT_MAX / 2;
        int way_out = std::min(out_left, out_right);
        if (way_out > t.frames)
            danger += 1000000;
        danger += 1000 / (1 + std::max(0, t.frames - way_out));
    }
    return danger;
}

// Where the ship should stand to hit the enemy with a shot fired now.
int aim_at(const enemy &e, const campaign_state &s)
{
    int flight = std::max(0, (SHIP_ROW - e.y) / 4);
    int x = e.x + 1;
    if (e.kind == ENEMY_SWEEPER)
        x += (e.moving_left ? -1 : 1) * flight / 2;
    if (e.kind == ENEMY_SEEKER)
        x = e.x + (s.ship_x > e.x ? 1 : -1) * std::min(flight, std::abs(s.ship_x - e.x)) / 2;
    return std::clamp(x, 0, RIGHT_STOP);
}

// Would a shot fired now from where the ship stands hit something? Follows
// the shot up and every enemy along its way, the ship staying put.
bool shot_would_hit(const campaign_state &s)
{
    const int shot_x = s.ship_x + 6;
    for (int i = 0; i < s.enemy_count; i++) {
        enemy e = s.enemies[i];
        int x2 = e.x * 2;  // half pixels: sweepers and trackers move every second frame
        for (int k = 0, shot_y = SHIP_ROW - 3; shot_y >= -3; k++, shot_y -= 3) {
            int ex = x2 / 2;
            if (shot_x - ex >= -2 && shot_x - ex <= 17 && shot_y - e.y >= -2 && shot_y - e.y <= 17)
                return true;
            switch (e.kind) {
            case ENEMY_SEEKER:
                x2 += s.ship_x > ex ? 2 : s.ship_x < ex ? -2 : 0;
                e.y += e.y < SHIP_ROW ? 1 : 0;
                break;
            case ENEMY_SWEEPER: x2 += e.moving_left ? -1 : 1; break;
            case ENEMY_TRACKER: x2 += s.ship_x > ex ? 1 : s.ship_x < ex ? -1 : 0; break;
            default: e.y += 2; break;
            }
        }
    }
    return false;
}

} // namespace

// --- the boss (mission 4)

namespace {

// The pad and button bits for a step of -1, 0 or 1 and a shot.
unsigned controls_for(bool fire, int move)
{
    return (fire ? BTN_B : 0u) | (move < 0 ? PAD_LEFT : 0u) | (move > 0 ? PAD_RIGHT : 0u);
}

// The boss's x after `moves` more frames of its sweep (it turns past 0 and 291).
int boss_x_after(const campaign_state &s, int moves)
{
    int x = s.boss_x;
    bool left = s.boss_moving_left;
    for (int i = 0; i < moves; i++) {
        x += left ? -1 : 1;
        if (left && x < 0)
            left = false;
        else if (!left && x > 291)
            left = true;
    }
    return x;
}

// Would a shot fired now, with the ship at x, meet the boss on its way up?
// Its k-th test (y 180 - 3k) finds the boss k - 1 moves on, still coming
// down or at the top.
bool shot_meets_boss(const campaign_state &s, int ship_x)
{
    const int shot_x = ship_x + 6;
    for (int k = 1, shot_y = SHIP_ROW - 3; shot_y >= -3; k++, shot_y -= 3) {
        int bx = boss_x_after(s, k - 1), by = std::min(0, s.boss_y + (k - 1));
        if (shot_x - bx >= -3 && shot_x - bx <= 29 && shot_y - by >= -3 && shot_y - by <= 31)
            return true;
    }
    return false;
}

// Will the fan of the attack under way hurt the ship standing at x? Its shots
// end their spread 80 pixels apart around the bomb's x and fall straight
// down there; a shot hurts while fan_x - ship_x is in [-5, 15] (one pixel
// more on each side, for safety).
bool in_fan_path(const campaign_state &s, int x)
{
    if (s.boss_state == BOSS_IDLE || (s.boss_state == BOSS_FAN_FALLING && s.fan_y[0] > SHIP_ROW + 15))
        return false;
    for (int i = 0; i < BOSS_FAN_SHOTS; i++) {
        int d = s.bomb_x + (i - 2) * 80 - x;
        if (d >= -6 && d <= 16)
            return true;
    }
    return false;
}

// Under the boss where a shot fired now will find it (about 50 frames up),
// out of the fan's way while an attack is under way, firing whenever a shot
// would meet the boss.
unsigned boss_pilot_controls(const campaign_state &s)
{
    const int wanted = std::clamp(boss_x_after(s, 50) + 8, 0, RIGHT_STOP);
    // The safe place nearest to where it wants to be.
    int target = s.ship_x;
    for (int d = 0; d <= RIGHT_STOP; d++) {
        if (wanted - d >= 0 && !in_fan_path(s, wanted - d)) {
            target = wanted - d;
            break;
        }
        if (wanted + d <= RIGHT_STOP && !in_fan_path(s, wanted + d)) {
            target = wanted + d;
            break;
        }
    }
    int move = target < s.ship_x ? -1 : target > s.ship_x ? 1 : 0;
    if (in_fan_path(s, s.ship_x)) {
        // Out by the nearer side.
        int left = s.ship_x, right = s.ship_x;
        while (left > 0 && in_fan_path(s, left))
            left--;
        while (right < RIGHT_STOP && in_fan_path(s, right))
            right++;
        bool left_free = !in_fan_path(s, left), right_free = !in_fan_path(s, right);
        move = left_free && (!right_free || s.ship_x - left <= right - s.ship_x) ? -1 : 1;
    } else if (in_fan_path(s, s.ship_x + move)) {
        move = 0;  // wait for the fan to pass rather than walk into it
    }
    return controls_for(!s.shot_active && shot_meets_boss(s, s.ship_x + move), move);
}

} // namespace

unsigned pilot_controls(const campaign_state &s)
{
    // Mission 4: the boss is the only one to aim at and to dodge.
    if (s.boss_active)
        return boss_pilot_controls(s);
    // The enemy to line up with: the seeker nearest to ramming first, then
    // the ones that never leave by themselves, then what is nearest.
    const enemy *target = nullptr;
    long best = LONG_MAX;
    for (int i = 0; i < s.enemy_count; i++) {
        const enemy &e = s.enemies[i];
        if (e.x < -8 || e.x > 312 || e.y < -20)
            continue;
        if (e.kind == ENEMY_FALLER && e.y > 100)
            continue;  // too late to aim at: dodge it instead
        long rank = std::abs(aim_at(e, s) - s.ship_x) + (SHIP_ROW - e.y);
        if (e.kind == ENEMY_SEEKER)
            rank -= 300;
        else if (e.kind != ENEMY_FALLER)
            rank -= 100;
        if (rank < best) {
            best = rank;
            target = &e;
        }
    }
    int wanted = target ? aim_at(*target, s) : s.ship_x;

    std::vector<threat> list = threats(s);
    int best_move = 0;
    long best_cost = LONG_MAX;
    for (int move : {0, -1, 1}) {
        int x = s.ship_x + move;
        if (x < 0 || x > RIGHT_STOP)
            continue;
        long cost = danger_at(x, list) * 10 + std::abs(x - wanted);
        if (cost < best_cost) {
            best_cost = cost;
            best_move = move;
        }
    }
    return controls_for(!s.shot_active && shot_would_hit(s), best_move);
}

// --- the ledger

namespace {

// Points for shooting an enemy of the kind, Leicht / Mittel / Schwer.
long points_of(int32_t kind, int difficulty)
{
    static const long GUNNER[3] = {25, 50, 100}, FALLER[3] = {100, 200, 400};
    if (difficulty < 1 || difficulty > 3)
        return 0;
    return kind == ENEMY_FALLER ? FALLER[difficulty - 1] : GUNNER[difficulty - 1];
}

bool same_enemy_record(const enemy &a, const enemy &b)
{
    return a.kind == b.kind && a.x == b.x && a.y == b.y && a.shot_x == b.shot_x && a.shot_y == b.shot_y &&
           (a.kind != ENEMY_SWEEPER || a.moving_left == b.moving_left);
}

// Could `after` be `before` one frame of movement later?
bool moved_from(const enemy &before, const enemy &after)
{
    if (before.kind != after.kind)
        return false;
    int dx = after.x - before.x, dy = after.y - before.y;
    switch (before.kind) {
    case ENEMY_SEEKER: return std::abs(dx) <= 1 && std::abs(dy) <= 1;
    case ENEMY_SWEEPER:
    case ENEMY_TRACKER: return std::abs(dx) <= 1 && dy == 0;
    default: return dx == 0 && (dy == 0 || dy == 2);
    }
}

bool touching(const enemy &e, const campaign_state &s)
{
    int dx = s.ship_x - e.x, dy = s.ship_y - e.y;
    return dx >= -15 && dx <= 15 && dy >= 0 && dy <= 15;
}

} // namespace

long scheduled_up_to(int32_t last_tick)
{
    long n = 0;
    for (int32_t t = 1; t <= last_tick; t++)
        for_each_spawn_at(t, [&n](int32_t) { n++; });
    return n;
}

mission_ledger::mission_ledger(const campaign_state &start) : last_frame(start), at_poll_state(start) {}

void mission_ledger::account_spawns(const campaign_state &now)
{
    // Only the spawn step changes the list before the poll: the old places
    // stay as they were, the new enemies follow, and a spawn into a full
    // list takes place 20.
    std::vector<int32_t> kinds;
    for_each_spawn_at(last_frame.tick, [&kinds](int32_t kind) { kinds.push_back(kind); });
    int count = last_frame.enemy_count;
    std::vector<int32_t> expected_kinds;
    for (int i = 0; i < count; i++)
        expected_kinds.push_back(last_frame.enemies[i].kind);
    bool place_20_taken = false;
    for (int32_t kind : kinds) {
        if (count == MAX_ENEMIES) {
            overwritten++;
            place_20_taken = true;
            expected_kinds.back() = kind;
        } else {
            count++;
            expected_kinds.push_back(kind);
        }
    }
    spawned += static_cast<long>(kinds.size());
    if (now.enemy_count != count) {
        faults.push_back("tick " + std::to_string(last_frame.tick) + ": " + std::to_string(now.enemy_count) +
                         " enemies after the spawns, expected " + std::to_string(count));
        return;
    }
    for (int i = 0; i < count; i++) {
        bool kept = i < last_frame.enemy_count && !(i == MAX_ENEMIES - 1 && place_20_taken);
        if (now.enemies[i].kind != expected_kinds[i] ||
            (kept && !same_enemy_record(now.enemies[i], last_frame.enemies[i])))
            faults.push_back("tick " + std::to_string(last_frame.tick) + ": place " + std::to_string(i + 1) +
                             " changed at the spawn step");
    }
}

void mission_ledger::at_poll(const campaign_state &state)
{
    account_spawns(state);
    at_poll_state = state;
    polled = true;
}

void mission_ledger::account_removals(const campaign_state &now)
{
    const campaign_state &before = at_poll_state;
    const int n = before.enemy_count, m = now.enemy_count;
    // The enemies after the frame are those before it, some removed, the
    // rest in order and moved one frame: find which were removed.
    std::vector<std::vector<char>> fits(n + 1, std::vector<char>(m + 1, 0));
    fits[n][m] = 1;
    for (int i = n - 1; i >= 0; i--)
        for (int j = m; j >= 0; j--)
            fits[i][j] = fits[i + 1][j] || (j < m && moved_from(before.enemies[i], now.enemies[j]) && fits[i + 1][j + 1]);
    if (!fits[0][0]) {
        faults.push_back("tick " + std::to_string(now.tick) + ": the enemies after the frame are not those before");
        return;
    }
    bool explosion_started = now.explosion_frame == 1;
    bool explosion_explained = false;
    int difficulty = profile.difficulty;
    for (int i = 0, j = 0; i < n; i++) {
        if (j < m && moved_from(before.enemies[i], now.enemies[j]) && fits[i + 1][j + 1]) {
            j++;
            continue;
        }
        const enemy &gone = before.enemies[i];
        if (explosion_started && !explosion_explained && now.explosion_x == gone.x && now.explosion_y == gone.y) {
            explosion_explained = true;
            (touching(gone, last_frame) ? rammed : shot)++;
            points += points_of(gone.kind, difficulty);
        } else if (gone.kind == ENEMY_SEEKER && gone.y == before.ship_y) {
            left_by_themselves++;
        } else if (gone.kind == ENEMY_FALLER && gone.y + 2 > 199) {
            left_by_themselves++;
        } else {
            faults.push_back("tick " + std::to_string(now.tick) + ": kind " + std::to_string(gone.kind) + " at (" +
                             std::to_string(gone.x) + ", " + std::to_string(gone.y) + ") vanished");
        }
    }
    if (explosion_started && !explosion_explained)
        faults.push_back("tick " + std::to_string(now.tick) + ": an explosion started with no enemy gone");
}

void mission_ledger::after_frame(const campaign_state &state)
{
    if (polled)
        account_removals(state);
    else if (state.tick != last_frame.tick)
        account_spawns(state);  // a frame that ended before its poll: only its spawns happened
    polled = false;
    last_frame = state;
}

// --- one whole mission

mission_result fly_mission(mission_rig &rig, mission_ledger &ledger, bool piloted, long frame_limit)
{
    mission_result result;
    campaign_state &s = rig.state;
    rig.platform.controller = [&s, piloted]() { return piloted ? static_cast<int>(pilot_controls(s)) : 0; };
    rig.platform.after_poll = [&s, &ledger]() { ledger.at_poll(s); };
    while (result.frames < frame_limit) {
        bool end_allowed = s.enemy_count == 0 && !s.boss_active && s.tick > 10000;
        frame_outcome outcome = campaign_frame(s);
        result.frames++;
        if (end_allowed != (outcome == frame_outcome::WON))
            result.ended_when_allowed = false;
        if (outcome != frame_outcome::WON)
            ledger.after_frame(s);
        if (outcome != frame_outcome::PLAYING) {
            result.outcome = outcome;
            break;
        }
    }
    result.last_tick = s.tick - 1;
    rig.platform.controller = nullptr;
    rig.platform.after_poll = nullptr;
    result.score = profile.score;
    result.health = s.health;
    result.alive = s.enemy_count;
    return result;
}

// --- the whole program

piloted_game::piloted_game(input_script script) : platform(std::move(script))
{
    folder.add_game_files();
    platform.object_index = game_object_index;
    platform.before_library_stops = free_title_image;
    platform_select(&platform);
}

int piloted_game::run()
{
    return veltrano_main();
}
