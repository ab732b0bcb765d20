#include "opponent/pilot.h"

#include "duel/state.h"
#include "duel/weapons.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// leicht, mittel, schwer: reaction, lead, aim error, range, dodges, shields,
// laser slack, hesitation, turns first, patience, dodge horizon.
const level_limits LEVELS[3] = {
    {25, 0, 6, 400, false, false, 8, 8, true, 300, 0},
    {15, 60, 3, 400, true, true, 3, 3, false, 240, 30},
    {10, 100, 0, 400, true, true, 0, 0, false, 180, 40},
};

// How often the walls are read again from the screen (ships and beams erase them now and then).
constexpr int LOOK_EVERY = 8;
// An approach keeps its aim error this many frames.
constexpr int AIM_FRAMES = 90;
// Steered this many polls without moving (and not held off by the other ship): stuck.
constexpr int STUCK_POLLS = 6;
// Then it flies a free way out for this many.
constexpr int UNSTICK_POLLS = 12;
// A shot this many frames or fewer from hitting is met with the shield.
constexpr int SHIELD_HORIZON = 3;
// Frames over which it judges the other ship's flight.
constexpr int FLIGHT_FRAMES = 6;
// How near the other ship it flies round the other's lines before closing in.
constexpr int LURK_RANGE = 48;
// Closing in: the farthest it shoots from there, how far it looks for such a
// place.
constexpr int CLOSE_RANGE = 40;
constexpr int CLOSE_IN_REACH = 90;

int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

const level_limits &limits_of(opponent_level level)
{
    switch (level) {
    case OPPONENT_LEICHT: return LEVELS[0];
    case OPPONENT_SCHWER: return LEVELS[2];
    default: return LEVELS[1];
    }
}

uint32_t pilot_dice::next()
{
    // splitmix64
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

fight_pilot::fight_pilot(int seat, opponent_level level, uint64_t seed)
    : seat(seat), limits(limits_of(level)), dice(seed)
{
}

void fight_pilot::new_fight()
{
    fight_frame = 0;
    quiet_frames = 0;
    still_frames = 0;
    unstick_frames = 0;
    steered = false;
    held_back = false;
    aim_offset = 0;
    in_line_polls = 0;
    // Some fights it waits a little longer: two computers never wait on each other in step.
    patience = limits.patience + dice.below(limits.patience / 2 + 1);
}

const fight_pilot::sighting &fight_pilot::seen(int frames_ago) const
{
    const int64_t at = std::max<int64_t>(fight_frame - frames_ago, 0);
    return memory[at % MEMORY];
}

// Where the other ship is now, as far as this level foresees it from what it saw.
fight_pilot::point fight_pilot::foreseen_ship() const
{
    // Its flight over the frames before: a ship that turned in place moved a pixel, not on.
    const sighting &s = seen(limits.reaction), &before = seen(limits.reaction + FLIGHT_FRAMES);
    const int fx = s.x - before.x, fy = s.y - before.y;
    const int vx = std::abs(fx) >= FLIGHT_FRAMES - 1 && std::abs(fx) <= FLIGHT_FRAMES ? sign(fx) : 0;
    const int vy = std::abs(fy) >= FLIGHT_FRAMES - 1 && std::abs(fy) <= FLIGHT_FRAMES ? sign(fy) : 0;
    // A ship standing still (or turning on the spot) is easy to aim at; the
    // aim errs, and reacts late, at one in flight.
    const sighting &now = seen(0);
    if (!vx && !vy && std::abs(now.x - s.x) <= 1 && std::abs(now.y - s.y) <= 1)
        return {now.x, now.y};
    const int ahead = limits.reaction * limits.lead / 100;
    const int error = vx || vy ? aim_offset : 0;
    return {s.x + vx * ahead + error, s.y + vy * ahead + error};
}

// The other's shot as foreseen, when it is on its way into this ship.
bool fight_pilot::shot_coming(int &frames_to_hit, int &sx, int &sy, int &direction) const
{
    return shot_coming_at(duel.ships[seat].x, duel.ships[seat].y, frames_to_hit, sx, sy, direction);
}

bool fight_pilot::shot_coming_at(int x, int y, int &frames_to_hit, int &sx, int &sy, int &direction) const
{
    const sighting &s = seen(limits.reaction);
    if (!s.shot_direction)
        return false;
    const int ahead = 3 * limits.reaction * limits.lead / 100;
    direction = s.shot_direction;
    sx = s.shot_x;
    sy = s.shot_y;
    switch (direction) {
    case FACING_UP: sy -= ahead; break;
    case FACING_DOWN: sy += ahead; break;
    case FACING_LEFT: sx -= ahead; break;
    case FACING_RIGHT: sx += ahead; break;
    }
    switch (direction) {
    case FACING_UP:
        if (sx < x - 3 || sx > x + 16 || sy < y - 3 || view.walls_in(sx, y + 14, sx + 2, sy - 1))
            return false;
        frames_to_hit = std::max(0, (sy - (y + 14)) / 3);
        return true;
    case FACING_DOWN:
        if (sx < x - 3 || sx > x + 16 || sy > y + 14 || view.walls_in(sx, sy + 3, sx + 2, y - 3))
            return false;
        frames_to_hit = std::max(0, (y - 3 - sy) / 3);
        return true;
    case FACING_LEFT:
        if (sy < y - 3 || sy > y + 14 || sx < x - 3 || view.walls_in(x + 16, sy, sx - 1, sy + 2))
            return false;
        frames_to_hit = std::max(0, (sx - (x + 16)) / 3);
        return true;
    case FACING_RIGHT:
        if (sy < y - 3 || sy > y + 14 || sx > x + 16 || view.walls_in(sx + 3, sy, x - 3, sy + 2))
            return false;
        frames_to_hit = std::max(0, (x - 3 - sx) / 3);
        return true;
    }
    return false;
}

// A shot fired from a ship at (x, y) that would meet the target with no wall
// on its way: its direction, else 0. `slack` widens (or, negative, narrows)
// the window the shot has to pass through.
int fight_pilot::shot_line(int x, int y, point t, int slack) const
{
    const int range = limits.range;
    // Along x (a shot up or down starts at x + 6): the target's window is t.x - 3 .. t.x + 16.
    if (x + 6 >= t.x - 3 - slack && x + 6 <= t.x + 16 + slack) {
        if (t.y < y - 8 && y - t.y <= range && view.walls_in(x + 6, t.y + 14, x + 8, y - 4) == 0)
            return FACING_UP;
        if (t.y > y + 8 && t.y - y <= range && view.walls_in(x + 6, y + 15, x + 8, t.y) == 0)
            return FACING_DOWN;
    }
    if (y + 6 >= t.y - 3 - slack && y + 6 <= t.y + 14 + slack) {
        if (t.x < x - 8 && x - t.x <= range && view.walls_in(t.x + 16, y + 6, x - 4, y + 8) == 0)
            return FACING_LEFT;
        if (t.x > x + 8 && t.x - x <= range && view.walls_in(x + 15, y + 6, t.x, y + 8) == 0)
            return FACING_RIGHT;
    }
    return 0;
}

// The same for the laser's beam, six pixels wide, from the muzzle on.
int fight_pilot::beam_line(int x, int y, point t, int slack) const
{
    if (x + 5 >= t.x - 4 - slack && x + 5 <= t.x + 15 + slack) {
        if (t.y < y - 8 && view.walls_in(x + 5, t.y + 15, x + 10, y - 1) == 0)
            return FACING_UP;
        if (t.y > y + 8 && view.walls_in(x + 5, y + 15, x + 10, t.y) == 0)
            return FACING_DOWN;
    }
    if (y + 5 >= t.y - 4 - slack && y + 5 <= t.y + 15 + slack) {
        if (t.x < x - 8 && view.walls_in(t.x + 15, y + 5, x, y + 10) == 0)
            return FACING_LEFT;
        if (t.x > x + 8 && view.walls_in(x + 15, y + 5, t.x, y + 10) == 0)
            return FACING_RIGHT;
    }
    return 0;
}

// The other ship, where it is foreseen, could turn and hit a ship at (x, y).
bool fight_pilot::in_line_of_other(int x, int y) const
{
    return shot_line(foreseen.x, foreseen.y, {x, y}, 0) != 0;
}

// Near the other ship and out of its line (closing in takes over from
// there); or, when `engage`, anywhere it can shoot at it from.
bool fight_pilot::goal_at(int x, int y, point target, bool engage) const
{
    // Above its row or right of its column: the side a ship enters its own window from before the other's.
    if (!engage)
        return (y <= target.y - 9 || x >= target.x + 10 || bold) && !in_line_of_other(x, y) &&
               std::abs(x - target.x) <= LURK_RANGE && std::abs(y - target.y) <= LURK_RANGE;
    return shot_line(x, y, target, -2) != 0;
}

void fight_pilot::press(pilot_hands &hands, int facing) const
{
    switch (facing) {
    case FACING_UP: hands.up = true; break;
    case FACING_DOWN: hands.down = true; break;
    case FACING_LEFT: hands.left = true; break;
    case FACING_RIGHT: hands.right = true; break;
    }
}

// One pixel's step towards (wx, wy), taking only steps that meet no wall;
// when none of those leads nearer, any free step, so that it never stands
// pressed against a wall.
void fight_pilot::steer_towards(int wx, int wy, pilot_hands &hands)
{
    const duel_ship &me = duel.ships[seat];
    int dx = wx - me.x, dy = wy - me.y;
    // Across an edge is the shorter way when the target is more than half the arena away.
    if (std::abs(dx) > (SHIP_MAX_X - SHIP_MIN + 1) / 2)
        dx = -dx;
    if (std::abs(dy) > (SHIP_MAX_Y - SHIP_MIN + 1) / 2)
        dy = -dy;
    if (!dx && !dy)
        return;
    const int sx = sign(dx), sy = sign(dy);
    const int x_way = sx < 0 ? FACING_LEFT : FACING_RIGHT, y_way = sy < 0 ? FACING_UP : FACING_DOWN;
    const bool x_ok = sx && view.can_move(me.x, me.y, x_way);
    const bool y_ok = sy && view.can_move(me.x, me.y, y_way);
    // Both at once: the fight moves a ship up or down first, then sideways.
    if (x_ok && y_ok && view.can_move(me.x, me.y + sy, x_way)) {
        press(hands, sx < 0 ? FACING_LEFT : FACING_RIGHT);
        press(hands, sy < 0 ? FACING_UP : FACING_DOWN);
    } else if (x_ok && (std::abs(dx) >= std::abs(dy) || !y_ok)) {
        press(hands, sx < 0 ? FACING_LEFT : FACING_RIGHT);
    } else if (y_ok) {
        press(hands, sy < 0 ? FACING_UP : FACING_DOWN);
    } else {
        // Blocked both ways it wants: sideways, whichever way is free.
        const int DX[5] = {0, 0, 0, -1, 1}, DY[5] = {0, -1, 1, 0, 0};
        int ways[4], count = 0;
        for (int f = FACING_UP; f <= FACING_RIGHT; f++)
            if (view.can_move(me.x, me.y, f) && DX[f] != -sx && DY[f] != -sy)
                ways[count++] = f;
        if (count)
            press(hands, ways[dice.below(count)]);
        else
            step_cancelled = true;
    }
}

// Breadth first over the route grid to the nearest node that is a goal; one step along the way.
void fight_pilot::route_to(point target, bool engage, pilot_hands &hands)
{
    const duel_ship &me = duel.ships[seat];
    int start = arena_view::node_of(me.x, me.y);
    if (!view.node_free(start)) {
        // Too near a wall for the grid: first to the nearest node that is free.
        const int i0 = start % ROUTE_COLUMNS, j0 = start / ROUTE_COLUMNS;
        int nearest = -1, best = 1 << 30;
        for (int j = std::max(j0 - 3, 0); j <= std::min(j0 + 3, ROUTE_ROWS - 1); j++)
            for (int i = std::max(i0 - 3, 0); i <= std::min(i0 + 3, ROUTE_COLUMNS - 1); i++) {
                const int n = j * ROUTE_COLUMNS + i;
                const int d = std::abs(arena_view::node_x(i) - me.x) + std::abs(arena_view::node_y(j) - me.y);
                if (view.node_free(n) && d < best) {
                    best = d;
                    nearest = n;
                }
            }
        if (nearest >= 0) {
            steer_towards(arena_view::node_x(nearest % ROUTE_COLUMNS), arena_view::node_y(nearest / ROUTE_COLUMNS),
                          hands);
            return;
        }
    }
    // Round the other's lines to a place near it; failing that, through them
    // to any place to shoot from (unless it only keeps away); failing that,
    // straight on. Long without a shot it no longer waits near the other ship
    // where it is but goes for a place to shoot from.
    int step = search(start, target, false, !bold);
    if (step == start && bold && engage)
        step = search(start, target, true, false);
    if (step < 0 && engage)
        step = search(start, target, true, false);
    if (step < 0)
        steer_towards(target.x, target.y, hands);
    else
        steer_towards(arena_view::node_x(step % ROUTE_COLUMNS), arena_view::node_y(step / ROUTE_COLUMNS), hands);
}

// Breadth first from `start` to the nearest goal node; the node after the
// start on the way there (or the goal itself), or -1.
int fight_pilot::search(int start, point target, bool engage, bool round_lines)
{
    constexpr int NODES = ROUTE_COLUMNS * ROUTE_ROWS;
    static thread_local std::vector<int> from, queue;
    from.assign(NODES, -2);
    queue.clear();
    from[start] = -1;
    queue.push_back(start);
    int goal = -1;
    for (size_t head = 0; head < queue.size(); head++) {
        const int n = queue[head];
        const int x = arena_view::node_x(n % ROUTE_COLUMNS), y = arena_view::node_y(n / ROUTE_COLUMNS);
        if (goal_at(x, y, target, engage)) {
            goal = n;
            break;
        }
        if (round_lines && n != start && in_line_of_other(x, y))
            continue;
        const int *next = view.neighbours(n);
        for (int d = 0; d < 4; d++)
            if (next[d] >= 0 && from[next[d]] == -2) {
                from[next[d]] = n;
                queue.push_back(next[d]);
            }
    }
    if (goal < 0)
        return -1;
    int step = goal;
    while (from[step] >= 0 && from[step] != start)
        step = from[step];
    return step;
}

// Never back into the way of a shot it has stepped out of, nor into the
// other's line near it while the other can fire and it cannot fire first.
void fight_pilot::keep_out_of_shots(pilot_hands &hands) const
{
    const duel_ship &me = duel.ships[seat];
    const int dx = hands.right - hands.left, dy = hands.down - hands.up;
    const bool near = std::abs(foreseen.x - me.x) <= CLOSE_RANGE + 16 && std::abs(foreseen.y - me.y) <= CLOSE_RANGE + 16;
    if ((dx || dy) && near && !hands.fire && !bold && !seen(limits.reaction).shot_direction && limits.dodges &&
        !in_line_of_other(me.x, me.y) && in_line_of_other(me.x + dx, me.y + dy)) {
        if (dx && dy && !in_line_of_other(me.x + dx, me.y))
            hands.up = hands.down = false;
        else if (dx && dy && !in_line_of_other(me.x, me.y + dy))
            hands.left = hands.right = false;
        else
            hands.up = hands.down = hands.left = hands.right = false;
    }
    int frames, sx, sy, direction;
    if (!limits.dodges || shot_coming_at(me.x, me.y, frames, sx, sy, direction) || (!dx && !dy))
        return;
    if (!shot_coming_at(me.x + dx, me.y + dy, frames, sx, sy, direction) || frames > limits.dodge_horizon)
        return;
    if (dx && !shot_coming_at(me.x + dx, me.y, frames, sx, sy, direction)) {
        hands.up = hands.down = false;
    } else if (dy && !shot_coming_at(me.x, me.y + dy, frames, sx, sy, direction)) {
        hands.left = hands.right = false;
    } else {
        hands.up = hands.down = hands.left = hands.right = false;
    }
}

// Close in on a place it hits the other ship from while the other cannot hit
// it back: a shot's window reaches ten pixels to the right of the target's
// column but the target's own shot only nine, and nine pixels above its row
// but the target's shot only eight. Only from the side where it enters its
// own window before the other's. False when no such place is near.
bool fight_pilot::close_in(point t, pilot_hands &hands)
{
    const duel_ship &me = duel.ships[seat];
    int best_x = 0, best_y = 0, best_cost = CLOSE_IN_REACH + 1;
    auto consider = [&](int x, int y, bool crosses) {
        if ((crosses && !bold) || !view.free_at(x, y) || !shot_line(x, y, t, 0))
            return;
        const int cost = std::abs(x - me.x) + std::abs(y - me.y);
        if (cost < best_cost) {
            best_cost = cost;
            best_x = x;
            best_y = y;
        }
    };
    const int column = t.x + 10, row = t.y - 9;
    const bool left_of_column = me.x <= t.x + 9, below_row = me.y >= t.y - 8;
    consider(column, std::clamp(me.y, t.y - CLOSE_RANGE, t.y - 17), left_of_column);
    consider(column, std::clamp(me.y, t.y + 17, t.y + CLOSE_RANGE), left_of_column);
    consider(std::clamp(me.x, t.x - CLOSE_RANGE, t.x - 17), row, below_row);
    consider(std::clamp(me.x, t.x + 17, t.x + CLOSE_RANGE), row, below_row);
    if (best_cost > CLOSE_IN_REACH)
        return false;
    steer_towards(best_x, best_y, hands);
    return true;
}

// Out of the line of a shot coming in: the shorter way to either side that is free.
bool fight_pilot::dodge(pilot_hands &hands)
{
    int frames, sx, sy, direction;
    if (!limits.dodges || !shot_coming(frames, sx, sy, direction) || frames > limits.dodge_horizon)
        return false;
    const duel_ship &me = duel.ships[seat];
    const bool vertical = direction == FACING_UP || direction == FACING_DOWN;
    const int at = vertical ? me.x : me.y;
    const int shot_at = vertical ? sx : sy;
    // Clear of the window either way: past its far side (shot_at - 16 - 1) or its near side (shot_at + 3 + 1).
    const int to_low = at - (shot_at - (vertical ? 17 : 15)), to_high = shot_at + 4 - at;
    const bool low_free = view.can_move(me.x, me.y, vertical ? FACING_LEFT : FACING_UP);
    const bool high_free = view.can_move(me.x, me.y, vertical ? FACING_RIGHT : FACING_DOWN);
    bool go_low = to_low <= to_high;
    if (go_low && !low_free)
        go_low = false;
    else if (!go_low && !high_free)
        go_low = true;
    if ((go_low && !low_free) || (!go_low && !high_free))
        return false;
    if (vertical)
        press(hands, go_low ? FACING_LEFT : FACING_RIGHT);
    else
        press(hands, go_low ? FACING_UP : FACING_DOWN);
    return true;
}

// Steered (or wanting to, but holding still, walled in or out of a shot's
// way) and still where it was: fly some free way for a while.
bool fight_pilot::unstick(pilot_hands &hands)
{
    const duel_ship &me = duel.ships[seat], &other = duel.ships[1 - seat];
    const bool held_off = std::abs(other.x - me.x) <= 16 && std::abs(other.y - me.y) <= 16;
    // Still, or flipping between two places (across an edge and back) without getting anywhere.
    const bool flipping = me.x == before_last_x && me.y == before_last_y && (me.x != last_x || me.y != last_y);
    if ((steered || held_back) && ((me.x == last_x && me.y == last_y && !held_off) || flipping))
        still_frames++;
    else
        still_frames = 0;
    if (still_frames >= STUCK_POLLS && unstick_frames == 0) {
        const int DX[5] = {0, 0, 0, -1, 1}, DY[5] = {0, -1, 1, 0, 0};
        int ways[4], count = 0, best = 0, fewest = 1 << 30;
        for (int f = FACING_UP; f <= FACING_RIGHT; f++) {
            const int walls = view.walls_in(me.x + DX[f] - 1, me.y + DY[f] - 1, me.x + DX[f] + 15, me.y + DY[f] + 15);
            if (view.can_move(me.x, me.y, f))
                ways[count++] = f;
            if (walls < fewest) {
                fewest = walls;
                best = f;
            }
        }
        unstick_facing = count ? ways[dice.below(count)] : best;
        unstick_frames = UNSTICK_POLLS;
        still_frames = 0;
    }
    if (unstick_frames == 0)
        return false;
    unstick_frames--;
    press(hands, unstick_facing);
    return true;
}

void fight_pilot::look()
{
    const duel_ship &other = duel.ships[1 - seat];
    if (fight_frame % LOOK_EVERY == 0)
        view.read_screen(duel.ships);
    memory[fight_frame % MEMORY] = {other.x, other.y, other.facing, other.moving, other.shot_direction,
                                    other.shot_x, other.shot_y, duel.shield_active[1 - seat].get() != 0};
    if (fight_frame % AIM_FRAMES == 0)
        aim_offset = limits.aim_error ? dice.below(2 * limits.aim_error + 1) - limits.aim_error : 0;
}

void fight_pilot::decide(pilot_hands &hands)
{
    const duel_ship &me = duel.ships[seat];
    foreseen = foreseen_ship();
    const point target = foreseen;
    const sighting &other_seen = seen(limits.reaction);
    const bool shielded = duel.shield_active[seat].get() != 0;
    int frames = 0, sx, sy, direction;
    const bool threatened = shot_coming(frames, sx, sy, direction);

    // The shield against a shot about to hit, or when the other can turn and fire at close range.
    if (limits.shields && duel.shield_energy[seat].get() >= FULL_ENERGY && !shielded) {
        const bool close = std::abs(target.x - me.x) < 48 && std::abs(target.y - me.y) < 48;
        if ((threatened && frames <= SHIELD_HORIZON) ||
            (close && !other_seen.shot_direction && in_line_of_other(me.x, me.y)))
            hands.shield = true;
    }

    // The laser, when the beam would reach the other: turned first, fired the frame after.
    if (duel.laser_energy[seat].get() >= FULL_ENERGY) {
        const int way = beam_line(me.x, me.y, target, limits.laser_aim);
        if (way && way == me.facing) {
            hands.laser = true;
        } else if (way) {
            press(hands, way);
            return;
        }
    }

    if (unstick(hands) || dodge(hands))
        return;
    // A shielded ship takes shots without harm: no use shooting at it.
    const int way = other_seen.shielded ? 0 : shot_line(me.x, me.y, target, 0);
    in_line_polls = way ? in_line_polls + 1 : 0;
    if (way && me.shot_direction == 0 && in_line_polls <= limits.hesitation) {
        // Seen in line, not yet believed: it holds still.
    } else if (way && me.shot_direction == 0) {
        // Turned and fired in one frame (the fight moves a ship before it
        // fires), or, slower, turned first and fired once facing that way.
        press(hands, way);
        hands.fire = !limits.turns_first || me.facing == way;
    } else if (other_seen.shielded) {
        // Out of its line until its shield is spent.
        route_to(target, false, hands);
    } else if (!close_in(target, hands) && !way) {
        route_to(target, true, hands);
    }
    const bool wanted = hands.up || hands.down || hands.left || hands.right;
    keep_out_of_shots(hands);
    if (wanted && !(hands.up || hands.down || hands.left || hands.right))
        step_cancelled = true;
}

pilot_hands fight_pilot::poll()
{
    const duel_ship &me = duel.ships[seat];
    look();
    // Long without a shot, it stops waiting for the better side and goes in.
    bold = quiet_frames > patience;
    pilot_hands hands;
    step_cancelled = false;
    decide(hands);
    held_back = step_cancelled;
    quiet_frames = hands.fire || hands.laser ? 0 : quiet_frames + 1;
    before_last_x = last_x;
    before_last_y = last_y;
    last_x = me.x;
    last_y = me.y;
    steered = hands.up || hands.down || hands.left || hands.right;
    fight_frame++;
    frames++;
    return hands;
}
