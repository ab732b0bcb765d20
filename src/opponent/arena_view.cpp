/*
 * Turns the presented screen into a table of running wall counts and derives the route grid from
 * it. read_screen fills sums first and make_routes last, because free nodes and links are found by
 * asking walls_in. Any rectangle then costs four lookups, whatever its size. Until the first
 * read_screen walls_in answers 0, but node_free and neighbours index empty vectors, so they must
 * wait for it.
 */
#include "opponent/arena_view.h"

#include <allegro.h>

#include <algorithm>

namespace {

// The screen shows the back buffer this many rows down.
constexpr int SCREEN_TOP = 20;

bool inside(int x, int y, int left, int top, int size)
{
    return x >= left && x < left + size && y >= top && y < top + size;
}

// A pixel that belongs to a ship or a shot flying over the arena.
bool moving_thing_at(const duel_ship ships[2], int x, int y)
{
    for (int p = 0; p < 2; p++) {
        const duel_ship &s = ships[p];
        if (inside(x, y, s.x, s.y, 15) || (s.shot_direction && inside(x, y, s.shot_x, s.shot_y, 3)))
            return true;
    }
    return false;
}

} // namespace

void arena_view::read_screen(const duel_ship ships[2])
{
    constexpr int W = VIEW_W + 1;
    sums.assign(static_cast<size_t>(W) * (VIEW_H + 1), 0);
    // Rows can be read directly only from an 8-bit memory bitmap; other screens go through the
    // slower getpixel.
    const bool plain = is_memory_bitmap(screen) && bitmap_color_depth(screen) == 8;
    for (int y = 0; y < VIEW_H; y++) {
        int32_t row = 0;
        const unsigned char *line = plain ? screen->line[y + SCREEN_TOP] : nullptr;
        for (int x = 0; x < VIEW_W; x++) {
            int colour = plain ? line[x] : getpixel(screen, x, y + SCREEN_TOP);
            if (colour == WALL_COLOUR && !moving_thing_at(ships, x, y))
                row++;
            // Entry (x + 1, y + 1) counts the walls from (0, 0) to (x, y). Row 0 and column 0 stay
            // zero, so walls_in needs no special case at the edges.
            sums[(y + 1) * W + x + 1] = sums[y * W + x + 1] + row;
        }
    }
    make_routes();
}

int arena_view::walls_in(int x0, int y0, int x1, int y1) const
{
    if (sums.empty())
        return 0;
    // Parts outside the view count as wall-free, and a rectangle turned inside out gives 0.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, VIEW_W - 1);
    y1 = std::min(y1, VIEW_H - 1);
    if (x0 > x1 || y0 > y1)
        return 0;
    constexpr int W = VIEW_W + 1;
    // The corner above and left is subtracted twice, so it is added back once.
    return sums[(y1 + 1) * W + x1 + 1] - sums[y0 * W + x1 + 1] - sums[(y1 + 1) * W + x0] + sums[y0 * W + x0];
}

bool arena_view::can_move(int x, int y, int facing) const
{
    // The ship covers rows y to y + 14. One pixel down it ends at y + 15, so row y + 16 is tested;
    // upwards it is y - 2.
    switch (facing) {
    case FACING_UP: return walls_in(x, y - 2, x + 15, y - 2) == 0;
    case FACING_DOWN: return walls_in(x, y + 16, x + 15, y + 16) == 0;
    case FACING_LEFT: return walls_in(x - 2, y, x - 2, y + 15) == 0;
    case FACING_RIGHT: return walls_in(x + 16, y, x + 16, y + 15) == 0;
    }
    return false;
}

int arena_view::node_of(int x, int y)
{
    // Adding half a step rounds to the nearest node: x = 0 gives (0 + 5 + 2) / 4 = 1, the node at
    // -1.
    int i = (x - SHIP_MIN + ROUTE_STEP / 2) / ROUTE_STEP;
    int j = (y - SHIP_MIN + ROUTE_STEP / 2) / ROUTE_STEP;
    i = std::clamp(i, 0, ROUTE_COLUMNS - 1);
    j = std::clamp(j, 0, ROUTE_ROWS - 1);
    return j * ROUTE_COLUMNS + i;
}

void arena_view::make_routes()
{
    const int nodes = ROUTE_COLUMNS * ROUTE_ROWS;
    free_nodes.assign(nodes, 0);
    links.assign(static_cast<size_t>(nodes) * 4, -1);
    // All nodes are settled before any link, as links also look at nodes later in the order.
    for (int n = 0; n < nodes; n++)
        free_nodes[n] = free_at(node_x(n % ROUTE_COLUMNS), node_y(n / ROUTE_COLUMNS));
    for (int n = 0; n < nodes; n++) {
        if (!free_nodes[n])
            continue;
        const int i = n % ROUTE_COLUMNS, j = n / ROUTE_COLUMNS;
        const int x = node_x(i), y = node_y(j);
        // Across an edge the ship wraps to the other side: the two nodes there are a pixel apart.
        const int up = j > 0 ? n - ROUTE_COLUMNS : n + (ROUTE_ROWS - 1) * ROUTE_COLUMNS;
        // From the bottom row, node 4050 leads down to 4050 - 50 * 81 = 0.
        const int down = j < ROUTE_ROWS - 1 ? n + ROUTE_COLUMNS : n - (ROUTE_ROWS - 1) * ROUTE_COLUMNS;
        const int left = i > 0 ? n - 1 : n + ROUTE_COLUMNS - 1;
        const int right = i < ROUTE_COLUMNS - 1 ? n + 1 : n - (ROUTE_COLUMNS - 1);
        // The whole sweep between two free nodes is clear of walls.
        const bool clear[4] = {
            j == 0 || walls_in(x - 1, y - 1 - ROUTE_STEP, x + 15, y + 15) == 0,
            j == ROUTE_ROWS - 1 || walls_in(x - 1, y - 1, x + 15, y + 15 + ROUTE_STEP) == 0,
            i == 0 || walls_in(x - 1 - ROUTE_STEP, y - 1, x + 15, y + 15) == 0,
            i == ROUTE_COLUMNS - 1 || walls_in(x - 1, y - 1, x + 15 + ROUTE_STEP, y + 15) == 0,
        };
        // Same order as clear. At an edge clear is true without a sweep, so a wrapping link needs
        // only both nodes free.
        const int to[4] = {up, down, left, right};
        for (int d = 0; d < 4; d++)
            if (clear[d] && free_nodes[to[d]])
                links[n * 4 + d] = to[d];
    }
}
