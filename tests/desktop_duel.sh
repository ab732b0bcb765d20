#!/usr/bin/env bash
# The duel in the real window under Xvfb: "Mehrspieler", "Level 1", "Sudden
# Death" lead to the arena with both ships and their panels; the arrow keys
# move the first ship, both players' keys held at once (a diagonal each) move
# both ships; W A S D held together lead back to the main menu.
# Usage: desktop_duel.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"

start_xvfb
start_game "$game_dir"

boot_to_main_menu
start_duel 0      # "Sudden Death"
shot arena
# The first ship at (20, 20), the second at (290, 170) or a few pixels right of
# it: back-buffer pixels 3x, 20 rows down.
read -r w1 h1 x1 y1 <<<"$(ship_box arena $FIRST_SHIP 0 0 960 720)"
read -r w2 h2 x2 y2 <<<"$(ship_box arena $SECOND_SHIP 0 0 960 720)"
echo "arena: first ship at ($x1, $y1) ${w1}x$h1, second at ($x2, $y2) ${w2}x$h2"
# The colour lies inside the 15x15 sprite.
inside() { # box-x box-y w h ship-x ship-y
    [ "$3" -ge 9 ] && [ $(($1 / 3)) -ge "$5" ] && [ $((($1 + $3) / 3)) -le $(($5 + 15)) ] &&
        [ $(($2 / 3 - 20)) -ge "$6" ] && [ $((($2 + $4) / 3 - 20)) -le $(($6 + 15)) ]
}
inside "$x1" "$y1" "$w1" "$h1" 20 20 || fail "first ship not at (20, 20)"
inside "$x2" "$y2" "$w2" "$h2" 290 170 || inside "$x2" "$y2" "$w2" "$h2" 295 170 ||
    fail "second ship not at (290, 170)"
# The panels: the bars in the panel places (20, 15) and (275, 165), nothing of them beyond x + 32.
bars1=$(convert "$work/arena.png" -crop "96x6+$((X + 60))+$((Y + 105))" +repage -fill black -opaque '#000000' \
    -format '%[fx:mean>0]' info:)
bars2=$(convert "$work/arena.png" -crop "96x6+$((X + 825))+$((Y + 555))" +repage -format '%[fx:mean>0]' info:)
[ "$bars1" = 1 ] && [ "$bars2" = 1 ] || fail "status panels not drawn ($bars1, $bars2)"

# Down: the first ship flies down the open left side. Held in steps of 0.4 s,
# measured let go, until it has gone 90 (a loaded machine can hold the game up
# for a moment); six steps at most.
for _ in $(seq 6); do
    hold 0.4 Down
    shot down
    read -r w h x y <<<"$(ship_box down $FIRST_SHIP 0 0 960 720)"
    [ $((y - y1)) -ge 90 ] && break
done
echo "after Down: first ship at ($x, $y)"
[ $((x - x1)) -le 12 ] && [ $((x1 - x)) -le 12 ] && [ $((y - y1)) -ge 90 ] || fail "the first ship did not move down"
x1=$x; y1=$y
read -r w h x2 y2 <<<"$(ship_box down $SECOND_SHIP 0 0 960 720)"

# Both players at once, a diagonal each: the first down and right, the second up and left.
for _ in $(seq 6); do
    hold 0.3 Down Right w a
    shot both
    read -r w h x y <<<"$(ship_box both $FIRST_SHIP 0 0 960 720)"
    read -r w h u v <<<"$(ship_box both $SECOND_SHIP 0 0 960 720)"
    [ $((x - x1)) -ge 45 ] && [ $((y - y1)) -ge 45 ] && [ $((x2 - u)) -ge 45 ] && [ $((y2 - v)) -ge 45 ] && break
done
echo "both: first ($x1, $y1) -> ($x, $y), second ($x2, $y2) -> ($u, $v)"
[ $((x - x1)) -ge 45 ] && [ $((y - y1)) -ge 45 ] || fail "the first ship did not fly down and right"
[ $((x2 - u)) -ge 45 ] && [ $((y2 - v)) -ge 45 ] || fail "the second ship did not fly up and left"

leave_duel_and_game
echo "PASS"
