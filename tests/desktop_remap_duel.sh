#!/usr/bin/env bash
# A duel with remapped keys in the real window under Xvfb: the second player
# on an AZERTY keyboard (y = Z, a = Q in [keys]) and the first player's shield
# on K. In a "Techno" duel W and A no longer move the second ship, Z and Q
# fly it up and left; once the shield is charged Delete no longer raises it,
# K does; D S Z Q held together (B X Y A) leave the duel.
# Usage: desktop_remap_duel.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"

printf '[keys]\n# AZERTY\ny = Z\na = Q\nshield_1 = K\n' >"$work/veltrano.cfg"
start_xvfb
start_game "$game_dir"
boot_to_main_menu
start_duel 2      # "Techno"

# The right half of the arena: the panels of a "Techno" duel use the colour as well.
second_ship() { ship_box "$1" $SECOND_SHIP 480 60 480 600; }
shot arena
read -r w h x0 y0 <<<"$(second_ship arena)"
hold 0.5 w a
shot old_keys
read -r w h x1 y1 <<<"$(second_ship old_keys)"
echo "second ship: ($x0, $y0), after W A ($x1, $y1)"
[ $((x1 - x0)) -le 6 ] && [ $((x0 - x1)) -le 6 ] && [ $((y1 - y0)) -le 6 ] && [ $((y0 - y1)) -le 6 ] ||
    fail "W and A still move the second ship"
# Held in steps, measured let go, until the ship has gone 30 each way (a
# loaded machine can hold the game up for a moment); six steps at most.
for _ in $(seq 6); do
    hold 0.3 z q
    shot new_keys
    read -r w h x2 y2 <<<"$(second_ship new_keys)"
    [ $((x1 - x2)) -ge 30 ] && [ $((y1 - y2)) -ge 30 ] && break
done
echo "after Z Q: ($x2, $y2)"
[ $((x1 - x2)) -ge 30 ] && [ $((y1 - y2)) -ge 30 ] || fail "Z and Q did not fly the second ship up and left"

# The shield charges one unit a second up to 16.
see 90 "the weapons' bars are not charged" weapons_charged
# A shield stays up once raised, so its keys are held as long as any press.
press Delete
shot delete
[ "$(colour_count "$work/delete.png" "$FIRST_SHIELD")" = 0 ] || fail "Delete still raises the first player's shield"
press k
first_shielded() { shot k; shielded=$(colour_count "$work/k.png" "$FIRST_SHIELD"); [ "$shielded" -ge 9 ]; }
see 20 "K did not raise the first player's shield" first_shielded
echo "shield: Delete does nothing, K raises it ($shielded pixels of the shielded sprite)"

# B X Y A held together: D S Z Q now.
hold 0.5 d s z q
see 60 "D S Z Q did not leave the duel" main_menu_shown
choose_ende
[ "$status" = 0 ] || fail "after \"Ende\": $status"
echo "PASS"
