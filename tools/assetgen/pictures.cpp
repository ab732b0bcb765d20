/*
 * Paints the game's bitmaps in memory, some from text grids and glyph fonts, others purely from
 * formulas and seeded noise, so a rebuild from the same sources gives the same pixels.
 * load_art_sources reads the grids and fonts first; make_pictures then runs one painter after
 * another and files each result under its object name. The arena plans are the exception, as they
 * are read from disk only while their pictures are made. Within a painter the order of steps is
 * the layering: later pixels cover earlier ones, and some steps look at what is already there.
 * make_font_sheet stands apart and turns one font into a sheet. The caller owns the returned
 * bitmaps.
 */
#include "pictures.h"

#include "paint.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// Empty rows above the capitals in every glyph of the menu font.
constexpr int MENU_CAP_TOP = 2;

// The order has to match the cases in face(), because add_ships uses the same index for the
// picture and for its name.
const char *FACING[4] = {"LEFT", "RIGHT", "DOWN", "UP"};

// Turns a picture drawn facing up to face left, right, down or up.
pixel_grid face(const pixel_grid &up, int facing)
{
    // Built from clockwise quarter turns only: three give left, one gives right and two give down.
    switch (facing) {
    case 0: return rotate_cw(rotate_cw(rotate_cw(up)));
    case 1: return rotate_cw(up);
    case 2: return rotate_cw(rotate_cw(up));
    default: return up;
    }
}

// A ring of energy around a 15x15 ship; bright on the upper left, where the
// light falls, thinning out to the lower right.
pixel_grid shield_ring(int ramp)
{
    pixel_grid g;
    g.w = g.h = 15;
    g.px.assign(15 * 15, 0);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++) {
            // The middle of a 15x15 grid is pixel (7, 7), so the ring is centred with no
            // half-pixel offset.
            double dx = x - 7, dy = y - 7, d = std::sqrt(dx * dx + dy * dy);
            // Besides shaping the ring, this skips the centre, where the division by d in the next
            // step would be by zero.
            if (d < 6.0 || d > 7.6) continue;
            double light = (-dx - dy) / (d * 1.4142);  // -1 .. 1, 1 at the upper left
            // The outer band swings further with the light than the inner one. At (2, 2) light is
            // 1 and the level is 4 + 3 = 7; at (12, 12) light is -1 and the level is 4 - 3 = 1,
            // which falls under the dotted rule below.
            int level = d > 6.9 ? 4 + static_cast<int>(light * 3.2) : 2 + static_cast<int>(light * 2);
            level = std::clamp(level, 0, 7);
            if (level < 2 && (x + y) % 2) continue;  // the dim side is a dotted line
            g.at(x, y) = static_cast<uint8_t>(ramp + level);
        }
    return g;
}

// Makes 32 sprites: two ships, with and without shield, moving and idle, in four directions. The
// names built here must equal the catalogue's, since the generator looks pictures up by them.
void add_ships(const art_sources &src, std::map<std::string, BITMAP *> &out)
{
    const int ring_ramp[2] = {pal::CYAN, pal::GOLD};
    for (int ship = 1; ship <= 2; ship++) {
        const pixel_grid &hull = src.ships.at("ship" + std::to_string(ship));
        for (int shield = 0; shield <= 1; shield++)
            for (int moving = 1; moving >= 0; moving--)
                for (int f = 0; f < 4; f++) {
                    // A fresh copy for each variant; the overlays write into it and the source
                    // hull must stay bare.
                    pixel_grid g = hull;
                    // Layers go on while the ship still faces up and are turned with it as one.
                    // The flame fills only what the hull leaves empty, and the ring only what both
                    // leave empty.
                    if (moving) overlay(g, src.ships.at("flame" + std::to_string(ship)), true);
                    if (shield) overlay(g, shield_ring(ring_ramp[ship - 1]), true);
                    std::string name = "SPR_SHIP" + std::to_string(ship) + (shield ? "_SHIELD" : "") +
                                       (moving ? "_MOVE_" : "_IDLE_") + FACING[f];
                    out[name] = bitmap_from_grid(face(g, f));
                }
    }
}

// Explosion frame k of 6: a fireball that swells, then breaks into smoke.
BITMAP *explosion_frame(int k)
{
    // One value per frame: the size of the ball in pixels, how far the colours have moved towards
    // smoke, and the share of the radius that has burnt out.
    static const double radius[6] = {3.0, 4.8, 6.2, 7.2, 7.6, 7.8};
    static const double heat[6] = {0.0, 0.4, 1.2, 2.2, 3.2, 4.2};
    static const double hole[6] = {0.0, 0.0, 0.1, 0.3, 0.5, 0.65};
    BITMAP *b = new_bitmap(15, 15);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 15; x++) {
            double dx = x - 7, dy = y - 7;
            // The noise shifts the distance by up to 1.2 pixels either way, which makes the
            // outline ragged instead of a clean circle.
            double d = std::sqrt(dx * dx + dy * dy) + (noise(x, y, 11 + k) - 0.5) * 2.4;
            double r = radius[k];
            if (d > r) continue;
            double t = d / r;  // 0 at the centre
            // Drops about 70% of the pixels inside the hole, so some embers are left there.
            if (t < hole[k] && noise(x, y, 31 + k) < 0.7) continue;  // the burnt-out middle
            // Colour cools from the centre outwards and from frame to frame. At k = 3 the level
            // stays below 2.2 + 3.0 + 1.2 = 6.4, so it is all fire; at k = 4 it can reach 7.4, and
            // smoke appears.
            double level = heat[k] + t * 3.0 + noise(x, y, 51 + k) * 1.2;
            // The share removed grows from 0.2 at k = 4 to 0.4 at k = 5.
            if (k >= 4 && noise(x, y, 71 + k) < 0.2 * (k - 3)) continue;  // thinning smoke
            int c;
            if (level < 6.5) c = pal::FIRE + static_cast<int>(level);
            else c = pal::SMOKE + 1 + std::min(5, static_cast<int>((level - 6.5) * 1.5));
            putpixel(b, x, y, c);
        }
    // Sparks flung out in the middle frames.
    if (k >= 1 && k <= 3)
        for (int i = 0; i < 6; i++) {
            // A random angle over the full circle, and a distance 0.5 to 2 pixels beyond the
            // ball's radius. At k = 3 that is at least 7.7, so many sparks land outside the frame
            // and the range check drops them.
            double a = noise(i, k, 91) * 6.2832, r = radius[k] + 0.5 + noise(i, k, 92) * 1.5;
            int x = 7 + static_cast<int>(std::lround(std::cos(a) * r));
            int y = 7 + static_cast<int>(std::lround(std::sin(a) * r));
            if (x >= 0 && x < 15 && y >= 0 && y < 15) putpixel(b, x, y, pal::FIRE + 1 + k / 2);
        }
    return b;
}

// Darkens a pixel of the boss towards charred metal.
int char_colour(int c, double amount)
{
    // Empty pixels stay empty, so charring cannot widen the outline.
    if (!c) return 0;
    // Above 0.9 the result is SMOKE + 5, above 0.75 it is SMOKE + 4; the step below is SMOKE + 2,
    // and at 0.5 or less the metal keeps its colour.
    if (amount > 0.75) return pal::SMOKE + 3 + (amount > 0.9 ? 2 : 1);
    if (amount > 0.5) return pal::SMOKE + 2;
    return c;
}

// The boss breaking up: frame 1..5 split it into four pieces that drift
// apart, char and burn; frame 6 is the wreck.
BITMAP *boss_breakup(const pixel_grid &boss, int frame)
{
    // The size is fixed at 29x31 and the loops read the boss grid over that whole area, so the
    // grid must be at least as large.
    BITMAP *b = new_bitmap(29, 31);
    // Frame 1 does not move at all. Frame 6 has a spread of 4.0, which shifts each piece 4 columns
    // sideways and, at 0.6 of that, 2 rows up or down.
    double spread = (frame - 1) * 0.8;
    for (int y = 0; y < 31; y++)
        for (int x = 0; x < 29; x++) {
            int c = boss.at(x, y);
            if (!c) continue;
            // the crack runs down the middle and across at row 12
            if (std::abs(x - 14) <= (frame >= 2 ? 0 : -1) || (frame >= 3 && y == 12 + (x % 3 == 0)))
                continue;
            // The signs choose the piece and the way it drifts: columns below 14 go left, rows
            // below 12 go up. The crack tested just before is absent in frame 1, as no distance is
            // -1 or less; the vertical part starts at frame 2 and the jagged horizontal part at
            // frame 3.
            int qx = x < 14 ? -1 : 1, qy = y < 12 ? -1 : 1;
            int nx = x + static_cast<int>(std::lround(qx * spread)), ny = y + static_cast<int>(std::lround(qy * spread * 0.6));
            // Pieces drift past the picture's edge in the later frames, and what leaves it is
            // lost.
            if (nx < 0 || nx >= 29 || ny < 0 || ny >= 31) continue;
            // The noise seed does not depend on the frame, so a pixel only gets more burnt as
            // frames go on. From frame 4 the value is at least 0.52 and no original colour is
            // left; in frame 6 it is at least 0.78, the two heaviest chars.
            double burnt = noise(x, y, 7) * 0.6 + frame * 0.13;
            if (frame == 6 && noise(x, y, 9) < 0.35) continue;  // pieces broken off
            putpixel(b, nx, ny, char_colour(c, burnt));
        }
    // Fire bursts, more and bigger each frame, fewer embers in the wreck.
    int bursts = frame == 6 ? 5 : 2 + frame;
    for (int i = 0; i < bursts; i++) {
        // The burst centres stay in columns 4 to 24 and rows 3 to 24, while the seeds include the
        // frame, so the bursts jump about between frames.
        int cx = 4 + static_cast<int>(noise(i, frame, 3) * 21), cy = 3 + static_cast<int>(noise(i, frame, 4) * 22);
        double r = frame == 6 ? 1.0 : 1.5 + noise(i, frame, 5) * (1.0 + frame * 0.6);
        for (int y = cy - 5; y <= cy + 5; y++)
            for (int x = cx - 5; x <= cx + 5; x++) {
                double d = std::hypot(x - cx, y - cy) + (noise(x, y, 100 + frame) - 0.5);
                if (d > r || x < 0 || x >= 29 || y < 0 || y >= 31) continue;
                // The level rises from the centre to the edge of the burst. Adding 3 in the wreck
                // moves it towards the ember end of the ramp, and the cap of 6 below keeps it
                // inside the eight fire entries.
                int level = static_cast<int>(d / r * 4) + (frame == 6 ? 3 : frame / 3);
                putpixel(b, x, y, pal::FIRE + std::min(level, 6));
            }
    }
    return b;
}

BITMAP *health_bar()
{
    // Green on the left, through yellow, to red at the right-hand end that is
    // still shown when the health is nearly gone.
    BITMAP *b = new_bitmap(50, 10);
    for (int x = 0; x < 50; x++) {
        // Columns 0 to 15 are green, 16 to 32 yellow and 33 to 49 red.
        int ramp = x < 16 ? pal::GREEN : x < 33 ? pal::YELLOW : pal::RED;
        for (int y = 0; y < 10; y++) {
            int c;
            if (y == 0 || y == 9) c = pal::STEEL + 1;
            else if (y == 1) c = ramp + 7;
            else if (y <= 3) c = ramp + 6;
            else if (y <= 6) c = ramp + 5;
            else c = ramp + 3;
            if (x % 5 == 4 && y > 0 && y < 9) c = ramp + 2;  // segment gaps
            // Column 49 also matches the segment gap rule, so this has to come second for the
            // steel end cap to show.
            if (x == 49 && y > 0 && y < 9) c = pal::STEEL + 4;
            putpixel(b, x, y, c);
        }
    }
    return b;
}

// A three-row status bar in one colour ramp: light top edge, body, shadow.
BITMAP *status_bar(int w, int ramp, int brightness)
{
    BITMAP *b = new_bitmap(w, 3);
    for (int x = 0; x < w; x++) {
        // Integer division gives 0 for the left half and 1 for the right half; for w = 32 the step
        // is at x = 16. x stays below w, so it never reaches 2.
        int lift = x * 2 / w;  // brighter towards the growing end
        // The limits of 7 and 0 keep the result in the ramp's eight entries: with brightness 5 the
        // right half would ask for 5 + 2 + 1 = 8 and gets 7.
        putpixel(b, x, 0, ramp + std::min(7, brightness + 2 + lift));
        putpixel(b, x, 1, ramp + std::min(7, brightness + lift));
        putpixel(b, x, 2, ramp + std::max(0, brightness - 2 + lift));
    }
    return b;
}

BITMAP *win_token(const art_sources &src, int player)
{
    const int ramp = player == 1 ? pal::BLUE : pal::RED;
    BITMAP *b = new_bitmap(60, 60);
    // With 60 pixels numbered 0 to 59 the true middle lies between 29 and 30, so the disc comes
    // out symmetrical.
    const double cx = 29.5, cy = 29.5;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 60; x++) {
            double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
            double light = (-dx - dy) / (std::max(d, 1.0) * 1.4142);
            // What lies outside the disc keeps colour 0, as new_bitmap left it.
            if (d > 28.5) continue;
            int c;
            if (d > 25.5) {  // gold rim with a bevel
                // bayer() - 0.5 adds less than half a step either way, so neighbouring ramp
                // entries blend in a pattern rather than in hard bands.
                c = pal::GOLD + std::clamp(4 + static_cast<int>(light * 3.5 + bayer(x, y) - 0.5), 1, 7);
            } else if (d > 24.5) {
                c = pal::GOLD + 1;
            } else {  // enamel face, lit from the upper left
                // The light term is scaled by d, so it fades out towards the centre, where the
                // shade is about 4.5, and tilts the colours most near the rim.
                double shade = 4.5 - d / 12.0 + light * 1.5 * (d / 25.0) + bayer(x, y) - 0.5;
                c = ramp + std::clamp(static_cast<int>(shade), 1, 6);
            }
            putpixel(b, x, y, c);
        }
    // Stars around the number.
    for (int i = 0; i < 5; i++) {
        // -1.5708 is straight up, since y grows downwards. The five stars fan out from there, 0.42
        // radians apart; the middle one, i = 2, lands at (29, 12).
        double a = -1.5708 + (i - 2) * 0.42;
        int sx = static_cast<int>(cx + std::cos(a) * 19), sy = static_cast<int>(cy + std::sin(a) * 19) + 2;
        putpixel(b, sx, sy, pal::GOLD + 7);
        putpixel(b, sx - 1, sy, pal::GOLD + 5);
        putpixel(b, sx + 1, sy, pal::GOLD + 5);
        putpixel(b, sx, sy - 1, pal::GOLD + 5);
        putpixel(b, sx, sy + 1, pal::GOLD + 4);
    }
    std::string digit = std::to_string(player);
    const glyph_font &f = src.menu_font;
    // The glyph has blank rows above its capitals, so y is moved up by that many scaled rows: y is
    // 30 - 18 + 1 - 6 = 7, and the digit's ink starts around row 13. The width is taken as 7 font
    // columns, 21 pixels, which gives x = 20.
    int s = 3, w = 7 * s, x = 30 - w / 2, y = 30 - 6 * s + 1 - MENU_CAP_TOP * s;
    draw_logo_text(b, f, digit, x, y, s,
                   [&](int, int py) { return pal::LOGO + std::clamp((py - MENU_CAP_TOP * s) / 4 - 1, 0, 6); },
                   pal::LOGO + 15,
                   ramp, 2, 2);
    return b;
}

// A planet with a lit limb and a thin bright atmosphere.
void draw_planet(BITMAP *b, double cx, double cy, double r, int seed)
{
    // The box reaches about 3 pixels past the disc to leave room for the atmosphere, and is cut to
    // the bitmap, so a planet may lie partly outside it.
    for (int y = std::max(0, int(cy - r - 3)); y < std::min(b->h, int(cy + r + 4)); y++)
        for (int x = std::max(0, int(cx - r - 3)); x < std::min(b->w, int(cx + r + 4)); x++) {
            // Measured in radii, so the edge of the disc is at d = 1 whatever the size.
            double dx = (x - cx) / r, dy = (y - cy) / r, d = std::sqrt(dx * dx + dy * dy);
            if (d > 1.0) {
                // (d - 1) * r is the distance from the disc in pixels; the glow falls from 1 at
                // the edge to 0 three pixels out.
                double glow = 1.0 - (d - 1.0) * r / 3.0;  // atmosphere outside the disc
                double side = -dx * 0.6 - dy * 0.8;
                // Only the side turned to the light glows, and the dither threshold thins it out
                // with distance, as there is no blending with the sky behind.
                if (glow > 0 && side > 0.1 && glow * side > bayer(x, y) * 0.6)
                    putpixel(b, x, y, pal::DUSK + 6 + static_cast<int>(glow * side * 6));
                continue;
            }
            // The height of the sphere above the picture plane, which with dx and dy makes a
            // surface normal of length 1. d is at most 1 here, so the root is real.
            double nz = std::sqrt(1 - d * d);
            // The dot product of that normal with the light direction. The three factors also make
            // a vector of length close to 1, so light runs from 0 on the night side to about 1.
            double light = std::max(0.0, -dx * 0.55 - dy * 0.65 + nz * 0.52);  // sun from the upper left
            // Stretching y by 2.2 and shrinking x by 0.6 makes the first noise change faster down
            // than across, which gives flat bands; the second adds fine grain.
            double bands = smooth_noise(x * 0.6, y * 2.2, 9, seed) * 0.5 + smooth_noise(x, y, 4, seed + 1) * 0.25;
            double level = light * 13 + bands * 4 - 2 + bayer(x, y) * 1.5;
            int c = pal::PLANET + std::clamp(static_cast<int>(level), 0, 15);
            if (d > 0.93 && light > 0.45) c = pal::DUSK + 12 + static_cast<int>((d - 0.93) * 40);  // lit rim
            putpixel(b, x, y, std::min(c, 255));
        }
}

// Soft clouds of the nebula ramp, dithered; wraps vertically over wrap_y rows.
void draw_nebula(BITMAP *b, int seed, double strength, int wrap_y)
{
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            // Leaves alone what is already painted, so a planet drawn first stays in front of the
            // clouds.
            if (getpixel(b, x, y)) continue;
            // Three sizes of noise with weights that add up to 1, so n stays between 0 and 1. All
            // three get wrap_y, as one without it would show a seam.
            double n = smooth_noise(x, y, 64, seed, wrap_y) * 0.6 + smooth_noise(x, y, 24, seed + 1, wrap_y) * 0.3 +
                       smooth_noise(x, y, 9, seed + 2, wrap_y) * 0.1;
            // Only noise above 0.45 makes cloud. At strength 1.3, n = 0.75 gives v = 0.39 and 0.39
            // * 9 = 3.51, which is entry 3 of the ramp after dithering.
            double v = (n - 0.45) * strength;
            if (v <= 0) continue;
            double level = v * 9 + bayer(x, y) - 0.5;
            if (level < 0.5) continue;
            putpixel(b, x, y, pal::NEBULA + std::min(8, static_cast<int>(level)));
        }
}

BITMAP *title_picture(const art_sources &src)
{
    BITMAP *b = new_bitmap(320, 200);
    // The centre is at row 236, below the 200-row picture, so only the top of the disc shows, from
    // row 118 down.
    draw_planet(b, 262, 236, 118, 5);
    draw_nebula(b, 21, 1.3, 0);
    // stars only where the sky is empty
    BITMAP *stars = new_bitmap(320, 200);
    // Drawn on a bitmap of its own because draw_starfield overwrites whatever is there. The copy
    // below takes stars only onto empty sky or the nebula's three lowest entries, so none lands on
    // the planet or in thick cloud.
    draw_starfield(stars, 420, 77, false, false);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (!getpixel(b, x, y) || (getpixel(b, x, y) < pal::NEBULA + 3 && getpixel(b, x, y) >= pal::NEBULA))
                if (getpixel(stars, x, y)) putpixel(b, x, y, getpixel(stars, x, y));
    destroy_bitmap(stars);

    // The name, big: menu glyphs four times over, gold running to red.
    const std::string name = "VELTRANO";
    // One scaled font column is taken off the width and so left out of the centring.
    int s = 4, w = text_width(src.menu_font, name, s) - s;
    // y comes to 22 - 8 = 14, which puts the tops of the capitals at row 22 once the blank glyph
    // rows are counted.
    int x = (320 - w) / 2, y = 22 - MENU_CAP_TOP * s;
    draw_logo_text(
        b, src.menu_font, name, x, y, s,
        [&](int px, int py) {
            int row = py / s - MENU_CAP_TOP;  // capital row 1..9
            // Spreads the rows over the gold to red ramp: row 5 gives 4 * 12 / 9 = 5, and row 0
            // would give -1 and is held at 0.
            int c = pal::LOGO + std::clamp((row - 1) * 12 / 9, 0, 11);
            if ((py % s) == 0 && row <= 2) c = pal::LOGO;  // bright top edge
            // Lightens the left column of about 30% of the font pixels by two entries for a worn
            // metal look; the max keeps it from leaving the ramp.
            if ((px % s) == 0 && noise(px / s, py / s, 3) < 0.3) c = std::max(pal::LOGO, c - 2);
            return c;
        },
        pal::LOGO + 15, pal::PURPLE + 1, 3, 4);

    // Subtitle in the message font.
    const std::string sub = "Ein Weltraum-Abenteuer";
    int sw = text_width(src.message_font, sub, 1);
    draw_text(b, src.message_font, sub, (320 - sw) / 2, y + 12 * s + 8, 1,
              [](int, int) { return pal::CYAN + 6; });

    // The two ships on their way.
    pixel_grid s1 = src.ships.at("ship1"), s2 = src.ships.at("ship2");
    // s1 and s2 are copies, so adding the flames does not change the shared sources.
    overlay(s1, src.ships.at("flame1"), true);
    overlay(s2, src.ships.at("flame2"), true);
    draw_grid(b, rotate_cw(s1), 50, 120, 3);
    draw_grid(b, rotate_cw(s2), 12, 150, 2);
    // their exhaust trails
    for (int i = 0; i < 40; i++) {
        // The trail runs left from the ship's edge and cools with distance, from FIRE + 2 at i = 0
        // to FIRE + 6 at i = 32. Row 120 + 21 is the start of grid row 7 at scale 3, the ship's
        // middle; the second trail uses 14 for scale 2. Pixels left of the picture are clipped by
        // putpixel.
        if (noise(i, 0, 8) < 0.5) putpixel(b, 50 - i, 120 + 21 + (i % 3 == 0), pal::FIRE + std::min(6, 2 + i / 8));
        if (noise(i, 1, 8) < 0.5) putpixel(b, 12 - i, 150 + 14, pal::FIRE + std::min(6, 3 + i / 5));
    }
    return b;
}

BITMAP *winner_picture(const art_sources &src, int player)
{
    const int ramp = player == 1 ? pal::BLUE : pal::RED;
    BITMAP *b = new_bitmap(320, 200);
    // Rays of the player's colour behind the ship.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            double dx = x - 160, dy = y - 118, a = std::atan2(dy, dx), d = std::sqrt(dx * dx + dy * dy);
            // Adding a full turn makes the angle positive, as fmod would keep a minus sign. The
            // circle is cut into twelve sectors of 30 degrees, and the first half of each is a
            // bright ray.
            bool ray = std::fmod(a + 6.2832, 0.5236) < 0.2618;
            // Brightness falls to 0 at 190 pixels from the centre, and the gaps between the rays
            // get 45% of it.
            double v = (1.0 - d / 190.0) * (ray ? 1.0 : 0.45);
            double level = v * 4.2 + bayer(x, y) - 0.5;
            // Level 1 is the first entry of the ramp. Staying in its four lowest entries keeps the
            // rays behind the confetti, which uses entries 5 to 7.
            if (level >= 1) putpixel(b, x, y, ramp + std::min(3, static_cast<int>(level) - 1));
        }
    draw_starfield(b, 120, 300 + player, false, false);
    // Confetti in gold and the player's colour.
    for (int i = 0; i < 90; i++) {
        int x = static_cast<int>(noise(i, 1, 40 + player) * 320), y = static_cast<int>(noise(i, 2, 40 + player) * 200);
        int c = noise(i, 3, 40) < 0.5 ? pal::GOLD + 5 + i % 3 : ramp + 5 + i % 3;
        // Each piece is two pixels long, lying or standing. One at the last column or row reaches
        // past the edge, where Allegro clips it.
        if (noise(i, 4, 40) < 0.5) hline(b, x, y, x + 1, c);
        else vline(b, x, y, y + 1, c);
    }
    // The winning ship, big.
    pixel_grid ship = src.ships.at(player == 1 ? "ship1" : "ship2");
    overlay(ship, src.ships.at(player == 1 ? "flame1" : "flame2"), true);
    // At five times its size a 15-pixel ship is 75 wide; 160 - 37 = 123 centres it. It is drawn
    // after the confetti so that none covers it.
    draw_grid(b, ship, 160 - 15 * 5 / 2, 80, 5);

    std::string line1 = "SPIELER " + std::to_string(player), line2 = "GEWINNT!";
    // The 3 is the scale s of the first line, declared just below; change them together or the
    // gradient no longer matches the font rows.
    auto gold = [](int, int py) { return pal::LOGO + std::clamp((py / 3 - MENU_CAP_TOP - 1) * 12 / 9, 0, 11); };
    int s = 3;
    draw_logo_text(b, src.menu_font, line1, (320 - text_width(src.menu_font, line1, s) + s) / 2,
                   8 - MENU_CAP_TOP * s, s, gold, pal::LOGO + 15, ramp, 2, 2);
    int s2 = 2;
    draw_logo_text(b, src.menu_font, line2, (320 - text_width(src.menu_font, line2, s2) + s2) / 2,
                   48 - MENU_CAP_TOP * s2, s2, gold,
                   pal::LOGO + 15, ramp, 1, 2);
    return b;
}

BITMAP *mission_background()
{
    const int W = 320, H = 400;
    BITMAP *b = new_bitmap(W, H);
    // Passing H as the period makes the clouds at the bottom row run on into the top row.
    draw_nebula(b, 61, 0.9, H);
    // Sparks of light in the nebula's densest parts, in the warm colours that
    // cycle, so that they flicker as the mission scrolls.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            int c = getpixel(b, x, y);
            // At this point the bitmap holds nothing but nebula, so comparing the index is enough
            // to find dense cloud. After the stars or the planet it would match their higher
            // palette entries too.
            if (c >= pal::NEBULA + 4 && noise(x, y, 93) < 0.02) putpixel(b, x, y, pal::GLOW + (x + y) % 5);
        }
    draw_starfield(b, 900, 13, true, true);
    // With radius 17 around row 262 the planet stays well away from the top and bottom, which
    // matters because draw_planet does not wrap.
    draw_planet(b, 58, 262, 17, 8);  // a small world far below
    // A drifting relay station with a row of running lights and a beacon.
    auto wrap_put = [&](int x, int y, int c) { putpixel(b, x, ((y % H) + H) % H, c); };
    const int sx = 236, sy = 380;  // it crosses the seam on purpose
    for (int y = -6; y <= 6; y++)
        for (int x = -30; x <= 30; x++) {
            bool spine = std::abs(y) <= 1;
            // The pod tapers outwards: 6 rows above and below at its middle, 4 at its sides.
            bool pod = std::abs(x) <= 6 && std::abs(y) <= 6 - std::abs(x) / 3;
            bool panel = (std::abs(x) >= 16 && std::abs(x) <= 28 && std::abs(y) <= 4);
            if (!(spine || pod || panel)) continue;
            int c = pal::STEEL + 3 + (y < 0 ? 2 : 0) - (std::abs(x) > 20 ? 1 : 0);
            // The spine runs over the panels in steel, and the panels show a checkerboard of two
            // dark blues, entries 45 and 47.
            if (panel && !spine) c = pal::SPACE + 3 + ((x + y) & 1) * 2;
            wrap_put(sx + x, sy + y, c);
        }
    // Ten lights, 6 columns apart, from column 209 to 263. Neighbours take successive entries of
    // the five, so they change one after another when the palette is cycled.
    for (int i = 0; i < 10; i++) wrap_put(sx - 27 + i * 6, sy, pal::RUNNING + i % 5);
    wrap_put(sx, sy - 6, pal::BEACON);
    wrap_put(sx, sy - 5, pal::BEACON);
    // A few far-off beacons on drifting rocks.
    for (int i = 0; i < 6; i++) {
        // x is kept between 20 and 299 because wrap_put wraps rows only. y may be any row, so a
        // rock at the top or bottom carries on at the other end.
        int x = 20 + static_cast<int>(noise(i, 0, 5) * 280), y = static_cast<int>(noise(i, 1, 5) * H);
        for (int dy = -2; dy <= 2; dy++)
            for (int dx = -3; dx <= 3; dx++)
                if (dx * dx + dy * dy * 2 <= 8 + static_cast<int>(noise(dx, dy, i) * 3))
                    wrap_put(x + dx, y + dy, pal::RUST + 1 + (dy < 0 && dx < 1 ? 2 : 0));
        // Pixel (0, -2) of the rock always passes the shape test, as 0 + 4 * 2 = 8, so the beacon
        // sits on rock and not in the void. It has to be drawn after it.
        wrap_put(x, y - 2, pal::BEACON);
    }
    return b;
}

BITMAP *arena_picture(const std::string &path, int seed)
{
    // Read the 40x25 tile plan.
    std::ifstream in(path);
    if (!in) source_error(path, 0, "cannot open");
    std::vector<std::string> rows;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        n++;
        // A comment is a lone # or a # followed by a space, because a wall row also starts with #.
        // n still counts skipped lines, so error messages give the line in the file.
        if (line.empty() || (line[0] == '#' && (line.size() == 1 || line[1] == ' '))) continue;
        if (line.size() != 40) source_error(path, n, "an arena row is 40 tiles wide");
        rows.push_back(line);
    }
    if (rows.size() != 25) source_error(path, n, "an arena has 25 rows");
    // The plan wraps round in both directions: tile -1 is tile 39 across or row 24 down.
    auto wall = [&](int tx, int ty) {
        return rows[((ty % 25) + 25) % 25][((tx % 40) + 40) % 40] == '#';
    };
    BITMAP *b = new_bitmap(320, 200);
    // Floor: black space with faint stars and a dim marker grid.
    draw_starfield(b, 160, seed, false, false);
    // One dim dot at the corner of every fifth tile, 40 pixels apart both ways; the wall edges,
    // shadows and walls painted later may cover it.
    for (int ty = 0; ty < 25; ty++)
        for (int tx = 0; tx < 40; tx++)
            if (tx % 5 == 0 && ty % 5 == 0) putpixel(b, tx * 8, ty * 8, pal::SPACE + 4);
    // A neon edge round every wall, and a shadow cast down and to the right.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            // The wrap has to come before the division by 8: -1 / 8 is 0 in C++, so pixel -1 would
            // count as the first tile instead of the last.
            auto wall_px = [&](int px, int py) { return wall(((px + 320) % 320) / 8, ((py + 200) % 200) / 8); };
            // Wall pixels are left for the last step, which fills whole tiles.
            if (wall_px(x, y)) continue;
            bool edge = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) edge = edge || wall_px(x + dx, y + dy);
            // Looks up and to the left: a floor pixel is in shadow if a wall lies about three
            // pixels that way.
            bool shade = wall_px(x - 3, y - 3) || wall_px(x - 2, y - 3) || wall_px(x - 3, y - 2);
            // The edge wins over the shadow. It is darker where the wall lies to the left or
            // above, the sides turned away from the light.
            if (edge) putpixel(b, x, y, wall_px(x - 1, y) || wall_px(x, y - 1) ? pal::CYAN + 3 : pal::CYAN + 5);
            else if (shade) putpixel(b, x, y, (x + y) % 2 ? pal::SPACE + 2 : pal::SPACE + 1);
        }
    // Walls: solid colour 7, the one colour the ships cannot fly through.
    for (int ty = 0; ty < 25; ty++)
        for (int tx = 0; tx < 40; tx++)
            if (wall(tx, ty)) rectfill(b, tx * 8, ty * 8, tx * 8 + 7, ty * 8 + 7, 7);
    return b;
}

}  // namespace

art_sources load_art_sources(const std::string &dir)
{
    art_sources s;
    // Kept because make_pictures builds the paths of the arena plans from it later.
    s.dir = dir;
    s.menu_font = load_glyph_font(dir + "/fonts/menu.txt");
    s.message_font = load_glyph_font(dir + "/fonts/message.txt");
    s.ships = load_grids(dir + "/sprites/ships.txt");
    s.enemies = load_grids(dir + "/sprites/enemies.txt");
    s.boss = load_grids(dir + "/sprites/boss.txt");
    s.shots = load_grids(dir + "/sprites/shots.txt");
    return s;
}

std::map<std::string, BITMAP *> make_pictures(const art_sources &src)
{
    std::map<std::string, BITMAP *> out;
    add_ships(src, out);
    // Frames count from 0 in the painter's tables but from 1 in the object names.
    for (int k = 0; k < 6; k++) out["SPR_EXPLOSION_" + std::to_string(k + 1)] = explosion_frame(k);

    const pixel_grid &boss = src.boss.at("boss");
    out["SPR_BOSS"] = bitmap_from_grid(boss);
    out["SPR_BOSS_BOMB"] = bitmap_from_grid(src.boss.at("bomb"));
    out["SPR_BOSS_SHOT"] = bitmap_from_grid(src.boss.at("boss_shot"));
    for (int k = 1; k <= 5; k++) out["SPR_BOSS_BREAKUP_" + std::to_string(k)] = boss_breakup(boss, k);
    // Frame 6 of the same painter, filed under a name of its own instead of as a sixth breakup
    // frame.
    out["SPR_BOSS_WRECK"] = boss_breakup(boss, 6);

    out["SPR_HEALTH_BAR"] = health_bar();
    out["SPR_ENEMY_SEEKER"] = bitmap_from_grid(src.enemies.at("seeker"));
    out["SPR_ENEMY_SWEEPER"] = bitmap_from_grid(src.enemies.at("sweeper"));
    out["SPR_ENEMY_TRACKER"] = bitmap_from_grid(src.enemies.at("tracker"));
    out["SPR_ENEMY_FALLER"] = bitmap_from_grid(src.enemies.at("faller"));
    out["SPR_ENEMY_SHOT"] = bitmap_from_grid(src.enemies.at("enemy_shot"));

    const pixel_grid &head = src.shots.at("laser_head_left"), &head_up = src.shots.at("laser_head_up");
    out["SPR_LASER_HEAD_LEFT"] = bitmap_from_grid(head);
    // Only the left and up heads are drawn as art; right and down are mirrored from them, so a
    // change to the source reaches both.
    out["SPR_LASER_HEAD_RIGHT"] = bitmap_from_grid(flip_x(head));
    out["SPR_LASER_HEAD_UP"] = bitmap_from_grid(head_up);
    out["SPR_LASER_HEAD_DOWN"] = bitmap_from_grid(flip_y(head_up));
    out["SPR_LASER_BEAM_H"] = bitmap_from_grid(src.shots.at("laser_beam_h"));
    out["SPR_LASER_BEAM_V"] = bitmap_from_grid(rotate_cw(src.shots.at("laser_beam_h")));
    out["SPR_PLAYER_SHOT"] = bitmap_from_grid(src.shots.at("player_shot"));
    out["SPR_PLAYER2_SHOT"] = bitmap_from_grid(src.shots.at("player2_shot"));

    out["SPR_BAR_FIREPOWER"] = status_bar(32, pal::GOLD, 4);
    out["SPR_BAR_HEALTH"] = status_bar(32, pal::GREEN, 4);
    out["SPR_BAR_CHARGING"] = status_bar(16, pal::BLUE, 3);
    out["SPR_BAR_CHARGED"] = status_bar(16, pal::CYAN, 5);

    out["SPR_WIN_TOKEN_1"] = win_token(src, 1);
    out["SPR_WIN_TOKEN_2"] = win_token(src, 2);
    out["BMP_DUEL_WINNER_1"] = winner_picture(src, 1);
    out["BMP_DUEL_WINNER_2"] = winner_picture(src, 2);
    out["BMP_MISSION_BACKGROUND"] = mission_background();
    out["BMP_TITLE"] = title_picture(src);
    // The seed differs for each arena, 501 to 503, so they do not share the same stars.
    for (int a = 1; a <= 3; a++)
        out["BMP_ARENA_" + std::to_string(a)] = arena_picture(src.dir + "/arenas/arena" + std::to_string(a) + ".txt", 500 + a);
    return out;
}

// Lays characters 32 to 126 out as Allegro's bitmap font format expects: colour 255 between the
// characters, 0 for their background. The caller destroys the sheet.
BITMAP *make_font_sheet(const glyph_font &f)
{
    const int per_row = 16;
    int cell_w = 0;
    // All cells get the width of the widest character, so a position follows from the index alone.
    for (int c = 32; c <= 126; c++) cell_w = std::max(cell_w, f.width_of(c));
    // Rounds up: (95 + 15) / 16 = 6 rows, the last one not full.
    const int rows = (95 + per_row - 1) / per_row;
    BITMAP *b = create_bitmap_ex(8, 1 + per_row * (cell_w + 1), 1 + rows * (f.height + 1));
    clear_to_color(b, 255);
    for (int i = 0; i < 95; i++) {
        int c = 32 + i;
        // The extra 1 leaves a line of 255 round each cell. Character 65 has i = 33, so it sits in
        // column 1 of row 2.
        int x = 1 + (i % per_row) * (cell_w + 1), y = 1 + (i / per_row) * (f.height + 1);
        int w = f.width_of(c);
        // Only the character's own width is cleared; the rest of the cell stays 255, and that
        // border is what gives each character its width.
        rectfill(b, x, y, x + w - 1, y + f.height - 1, 0);
        const pixel_grid &g = f.glyphs.at(c);
        for (int gy = 0; gy < g.h; gy++)
            for (int gx = 0; gx < g.w; gx++)
                if (g.at(gx, gy)) putpixel(b, x + gx, y + gy, 1);
    }
    return b;
}
