#!/usr/bin/env bash
# Both duel players at once, one on the gamepad (the stand-in pad) and one on
# the keyboard, and then the other way round: in "Sudden Death" on "Level 1"
# the first player flies with the pad's stick while the second flies with W,
# and the first fires with the pad's L while the second fires with the R key;
# then the first flies with the arrow keys while the second flies with the
# pad's A. The pad's B, X, Y and A held together leave the duel.
# Usage: desktop_pad_duel.sh <game folder> <stand-in library>
set -u
game_dir=$(cd "$1" && pwd)
standin=$2
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_pad_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"

# The pad's buttons as Linux numbers them.
PAD_X=0; PAD_B=1; PAD_A=2; PAD_Y=3; PAD_L=4
# The shots: the first player's cyan (also on the walls' edges), the second's pink.
FIRST_SHOT='#8AFFFF'
SECOND_SHOT='#FF7DD7'

ship_at() { # name colour: "x y" of the ship's colour box in the window
    read -r w h x y <<<"$(ship_box "$1" "$2" 0 0 960 720)"
    echo "$x $y"
}

start_xvfb
start_game_with_pad "$game_dir" "$standin"
boot_to_main_menu
start_duel 0      # "Sudden Death"
shot arena
read -r x1 y1 <<<"$(ship_at arena $FIRST_SHIP)"
read -r x2 y2 <<<"$(ship_at arena $SECOND_SHIP)"
echo "arena: first ship at ($x1, $y1), second at ($x2, $y2)"

# Each move is held in steps of 0.4 s (about 70 window pixels), measured let
# go, until both ships have gone far enough: a loaded machine can hold the
# game up for a moment. Six steps at most.

# The first player down on the pad's stick, the second up on W (the handheld's Y).
for _ in $(seq 6); do
    pad_push down
    xdotool keydown w
    sleep 0.4
    pad_push centre
    xdotool keyup w
    sleep 0.2
    shot pad_and_w
    read -r u1 v1 <<<"$(ship_at pad_and_w $FIRST_SHIP)"
    read -r u2 v2 <<<"$(ship_at pad_and_w $SECOND_SHIP)"
    [ $((v1 - y1)) -ge 90 ] && [ $((y2 - v2)) -ge 90 ] && break
done
echo "the pad's stick down and W: first ($x1, $y1) -> ($u1, $v1), second ($x2, $y2) -> ($u2, $v2)"
[ $((v1 - y1)) -ge 90 ] || fail "the first ship did not fly down on the pad's stick"
[ $((y2 - v2)) -ge 90 ] || fail "the second ship did not fly up on W with the pad's stick held"

# Fire, each ship facing the way it flew: the first player's shot flies down
# the open left side below its ship (its cyan there beyond what the picture
# had before, nobody moving meanwhile), the second player's pink is nowhere
# else on the screen.
first_shot_pixels() { count_colour "$1" "$FIRST_SHOT" $((u1 - 15)) $((v1 + 45)) 75 $((720 - v1 - 45)); }
second_shot_pixels() { count_colour "$1" "$SECOND_SHOT" 0 0 960 720; }
before=$(first_shot_pixels pad_and_w)
[ "$(second_shot_pixels pad_and_w)" = 0 ] || fail "a pink shot in the air before anybody fired"
pad_hold $PAD_L
xdotool keydown r
sleep 0.1
first=0; second=0
for i in 1 2 3 4; do
    shot fire$i
    [ "$(first_shot_pixels fire$i)" -gt $((before + 9)) ] && first=$((first + 1))
    [ "$(second_shot_pixels fire$i)" -gt 9 ] && second=$((second + 1))
done
pad_release $PAD_L
xdotool keyup r
echo "fire: the first player's shot in $first of 4 pictures, the second's in $second"
[ "$first" -ge 1 ] || fail "the pad's L did not fire the first player's shot"
[ "$second" -ge 1 ] || fail "the R key did not fire the second player's shot with the pad's L held"
sleep 0.5

# The first player right on the arrow key, the second left on the pad's A.
for _ in $(seq 6); do
    xdotool keydown Right
    pad_hold $PAD_A
    sleep 0.4
    pad_release $PAD_A
    xdotool keyup Right
    sleep 0.2
    shot right_and_pad
    read -r x1 y1 <<<"$(ship_at right_and_pad $FIRST_SHIP)"
    read -r x2 y2 <<<"$(ship_at right_and_pad $SECOND_SHIP)"
    [ $((x1 - u1)) -ge 45 ] && [ $((u2 - x2)) -ge 45 ] && break
done
echo "Right and the pad's A: first ($u1, $v1) -> ($x1, $y1), second ($u2, $v2) -> ($x2, $y2)"
[ $((x1 - u1)) -ge 45 ] || fail "the first ship did not fly right on the arrow key"
[ $((u2 - x2)) -ge 45 ] || fail "the second ship did not fly left on the pad's A"

# The pad's B, X, Y and A together: back in the main menu; "Ende" leaves.
pad_hold $PAD_B $PAD_X $PAD_Y $PAD_A
sleep 0.5
pad_release $PAD_B $PAD_X $PAD_Y $PAD_A
see 60 "the pad's B, X, Y and A together did not leave the duel" main_menu_shown
choose_ende
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\": $status"; }
others=$(grep -v '^veltrano: ' "$work/out.log")
[ -z "$others" ] || fail "more than the game's own lines: $(cat "$work/out.log")"
echo "PASS"
