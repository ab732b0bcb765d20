#pragma once
// What the computer sees of the arena: the walls on the presented screen
// (everything of the wall colour, as the fight's own tests read it), less the
// two ships and their shots that fly over it, counted so that any rectangle
// can be asked at once; and the routes a ship can fly through them.

#include "duel/ships.h"

#include <cstdint>
#include <vector>

// The back buffer's size: walls lie only inside it.
constexpr int VIEW_W = 320;
constexpr int VIEW_H = 200;

// The ways a ship is kept in: x from -5 to 315, y from -5 to 195, then it wraps.
constexpr int SHIP_MIN = -5;
constexpr int SHIP_MAX_X = 315;
constexpr int SHIP_MAX_Y = 195;

// The route grid: a node every ROUTE_STEP pixels of ship position.
constexpr int ROUTE_STEP = 4;
constexpr int ROUTE_COLUMNS = (SHIP_MAX_X - SHIP_MIN) / ROUTE_STEP + 1;   // 81
constexpr int ROUTE_ROWS = (SHIP_MAX_Y - SHIP_MIN) / ROUTE_STEP + 1;      // 51

class arena_view {
public:
    // Reads the presented screen; the ships' and the shots' own pixels are left out.
    void read_screen(const duel_ship ships[2]);
    // Wall pixels in the rectangle (back-buffer pixels, corners included).
    int walls_in(int x0, int y0, int x1, int y1) const;
    // A ship at (x, y) can move a pixel any way from there without meeting a wall.
    bool free_at(int x, int y) const { return walls_in(x - 1, y - 1, x + 15, y + 15) == 0; }
    // A ship at (x, y) moves a pixel that way (a facing) without a wall
    // pushing it back: the fight tests the 16 pixels beyond its new edge.
    bool can_move(int x, int y, int facing) const;

    // Route nodes: the ship position of node (i, j) and the node nearest a position.
    static int node_x(int i) { return SHIP_MIN + ROUTE_STEP * i; }
    static int node_y(int j) { return SHIP_MIN + ROUTE_STEP * j; }
    static int node_of(int x, int y);
    bool node_free(int node) const { return free_nodes[node] != 0; }
    // The nodes a ship flies to from `node` in one step of ROUTE_STEP pixels
    // without meeting a wall (wrapping at the edges); -1 for none that way.
    const int *neighbours(int node) const { return &links[node * 4]; }

private:
    void make_routes();

    std::vector<int32_t> sums;          // walls in the rectangle from (0, 0) to each pixel, one row and column more
    std::vector<uint8_t> free_nodes;    // per node: a ship there meets no wall
    std::vector<int> links;             // per node: its four neighbours, up, down, left, right
};
