#!/usr/bin/env bash
# The game played with a gamepad alone (the stand-in pad) in the real window
# under Xvfb: a pad button passes the start prompt and the title, the stick
# moves the menu cursor, B (the pad's right face button) confirms and X (its
# bottom one) goes back; in mission 1 the ship follows the stick and fires
# with B; R leaves the mission and "Ende" the game, with status 0, at once and
# with only the game's own lines on the terminal.
# Usage: desktop_pad.sh <game folder> <stand-in library> [executable]
set -u
game_dir=$(cd "$1" && pwd)
standin=$2
executable=${3:-}
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_pad_lib.sh"

# The pad's buttons as Linux numbers them.
PAD_X=0; PAD_B=1; PAD_A=2; PAD_Y=3; PAD_R=5

# Pixels that differ between two screenshots' windows.
difference() {
    compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1
}
# The ship's left edge in the window (the first player's blue, screen rows 200 to 214).
SHIP='#1C3896'
ship_x() {
    convert "$work/$1.png" -crop "${WIDTH}x45+$X+$((Y + 600))" +repage -fuzz 2% -fill black +opaque "$SHIP" \
        -format '%@' info: 2>/dev/null | sed -n 's/^[1-9][0-9]*x[0-9]*+\([0-9]*\)+.*/\1/p'
}
# Pixels of the ship's shot (its cyan) in the column above the ship.
SHOT='#8AFFFF'
shot_pixels() { # name ship-x
    count_colour "$1" "$SHOT" "$(($2 - 6))" 60 57 540
}

start_xvfb
start_game_with_pad "$game_dir" "$standin" $executable

# "Beliebige Taste zum Starten druecken!": the pad's A, and the joke lines
# follow; the title fades in, and the pad's Y leaves it for the main menu.
see 120 "no start prompt" start_prompt_shown
pad_press $PAD_A
see 60 "the pad's A did not pass the start prompt" start_prompt_passed
echo "start prompt: passed with the pad's A"
see 60 "no title" title_shown
pad_press $PAD_Y
see 60 "no main menu after the pad's Y on the title" main_menu_shown
echo "title: left with the pad's Y"

# The stick moves the cursor down and up again.
pad_stick_seen down "the stick pushed down did not move the cursor to the second line" main_menu_shown 2
pad_stick_seen up "the stick pushed up did not move the cursor back" main_menu_shown 1
cp "$work/main_menu.png" "$work/cursor_up.png"
echo "menu: the stick moves the cursor down and up"

# B confirms "Einzelspieler" (the slot menu), X goes back to the main menu.
pad_press $PAD_B
slots_shown() { shot slots; changed=$(difference cursor_up slots); [ "${changed:-0}" -gt 5000 ]; }
see 60 "B did not open \"Einzelspieler\"" slots_shown
pad_press $PAD_X
see 60 "X did not go back to the main menu" main_menu_shown 1
changed=$(difference cursor_up main_menu)
[ "$changed" = 0 ] || fail "X did not go back to the main menu as it was ($changed pixels differ from it)"
echo "menu: B confirms, X goes back"

# B on "Einzelspieler", the empty "Slot 1" and "Leicht": mission 1.
pad_press $PAD_B
see 60 "no slot menu after B on \"Einzelspieler\"" window_differs main_menu
shot slots
pad_press $PAD_B
see 60 "no new game after B on \"Slot 1\"" window_differs slots
shot new_game
pad_press $PAD_B
see 60 "no mission after B on \"Leicht\"" window_differs new_game
[ -f "$work/slot1.dat" ] || fail "no new game was made with B"
shot mission
start=$(ship_x mission)
[ -n "$start" ] || fail "no ship in mission 1"

# The stick left: the ship goes a pixel a frame (180 window pixels a second).
# It is pushed in steps of 0.4 s, each place measured with the stick let go,
# until the ship has gone 120 (a loaded machine can hold the game up for a
# moment), six steps at most; then right in steps of 0.2 s until it has come
# 60 back.
for _ in $(seq 6); do
    pad_stick left 0.4
    shot left
    left=$(ship_x left)
    [ -n "$left" ] || fail "no ship in mission 1 after the stick left"
    [ $((start - left)) -ge 120 ] && break
done
for _ in $(seq 6); do
    pad_stick right 0.2
    shot right
    right=$(ship_x right)
    [ -n "$right" ] || fail "no ship in mission 1 after the stick right"
    [ $((right - left)) -ge 60 ] && break
done
sleep 0.3
shot still
right=$(ship_x right); still=$(ship_x still)
[ -n "$still" ] || fail "no ship in mission 1 with the stick let go"
echo "mission: the ship at $start, after the stick left $left, after right $right, a moment later $still"
[ $((start - left)) -ge 120 ] || fail "the ship did not follow the stick left ($start -> $left)"
[ $((right - left)) -ge 60 ] || fail "the ship did not follow the stick right ($left -> $right)"
[ "$right" = "$still" ] || fail "the ship moves with the stick let go ($right -> $still)"

# No shot of the ship's own in the air, then B held: its shot climbs above it.
shot calm
calm=$(shot_pixels calm "$still")
[ "${calm:-0}" = 0 ] || fail "a shot above the ship before B ($calm pixels)"
pad_hold $PAD_B
sleep 0.15
fired=0
for i in 1 2 3; do
    shot fire$i
    n=$(shot_pixels fire$i "$still")
    [ "${n:-0}" -gt 9 ] && fired=$((fired + 1))
    sleep 0.1
done
pad_release $PAD_B
[ "$fired" -ge 1 ] || fail "B did not fire the ship's shot (seen in none of 3 pictures)"
echo "mission: B fires (the shot seen in $fired of 3 pictures)"

# R leaves the mission (held until the game has left it); once the main menu
# is back, "Ende" with the stick and B.
leave_mission pad $PAD_R
pad_stick_seen down "the stick did not move the cursor to \"Mehrspieler\"" main_menu_shown 2
pad_stick_seen down "the stick did not move the cursor to \"Ende\"" main_menu_shown 3
pad_press $PAD_B
# With the pad still plugged in: status 0 within wait_game's 5 s, only the game's own lines.
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\" with the pad: $status"; }
others=$(grep -v '^veltrano: ' "$work/out.log")
[ -z "$others" ] || fail "more than the game's own lines: $(cat "$work/out.log")"
echo "\"Ende\" with the pad: status 0"
echo "PASS"
