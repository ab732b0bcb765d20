#!/usr/bin/env bash
# The real window under Xvfb while mission 1 plays: the square under the ship
# (with a ring of one game pixel around it) is grabbed as fast as the X server
# allows for three seconds, many grabs to each shown frame. In no grab may the
# ship stand on a black square: the border of its square black while the ring
# around it shows the background's colours.
# Usage: desktop_mission_squares.sh <game folder> <x11_square_watch>
set -u
game_dir=$(cd "$1" && pwd)
square_watch=$2
. "$(dirname "$0")/desktop_lib.sh"

# A display the server picks and names itself (-displayfd): tests started at
# the same moment never share one.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    display=":$(head -1 "$work/display")"
    export DISPLAY=$display
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $display does not answer"
}

start_xvfb
start_game "$game_dir"

to_main_menu
press Return        # "Einzelspieler"
see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
shot slots
press Return        # "Slot 1": no file there, so "NEUES SPIEL"
see 60 "no new game after \"Slot 1\"" window_differs slots
shot new_game
press Return        # "Leicht": the mission begins
see 60 "no mission after \"Leicht\"" window_differs new_game

# The ship waits at its start, (300, 180) of the play area, 20 rows below the screen's top.
scale=$((WIDTH / 320))
"$square_watch" $((X + 300 * scale)) $((Y + 200 * scale)) 15 "$scale" 3000 >"$work/grabs.txt" ||
    fail "the square watch failed"
grabs=$(wc -l <"$work/grabs.txt")
# A grab can be judged where the ring around the square shows colour (40 of its 64 pixels).
judged=$(awk '$2 >= 40' "$work/grabs.txt" | wc -l)
# The ship covers only a few of its square's 56 border pixels: 45 black ones are a black square.
squares=$(awk '$2 >= 40 && $1 >= 45' "$work/grabs.txt" | wc -l)
pictures=$(awk '{print $3}' "$work/grabs.txt" | sort -u | wc -l)
echo "grabs: $grabs in 3 s, $judged on colour, $pictures different pictures, $squares with a black square"
[ "$pictures" -ge 20 ] || fail "the play area does not move under the ship ($pictures different pictures)"
[ "$judged" -ge 50 ] || fail "too few grabs with colour around the ship to judge ($judged)"
[ "$squares" -eq 0 ] || fail "the ship stood on a black square in $squares grabs"

press r             # R leaves the campaign
stop_game
echo "PASS"
