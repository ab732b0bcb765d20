#!/usr/bin/env bash
# The campaign in the real executable under Xvfb: main menu -> "Einzelspieler"
# -> "Slot 1" in an empty folder -> "Leicht" -> the mission scrolls -> R leads
# back to the main menu, whose "Ende" then leaves. slot1.dat must hold the new
# game's 18 bytes.
# Usage: desktop_campaign.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

start_xvfb
start_game "$game_dir"

# Pixels that differ between two screenshots within the window's play area
# (screen rows 20 to 219, three window pixels each).
play_area_difference() {
    local n
    for n in "$1" "$2"; do
        convert "$work/$n.png" -crop "${WIDTH}x600+$X+$((Y + 60))" +repage "$work/$n-play.png"
    done
    compare -metric AE "$work/$1-play.png" "$work/$2-play.png" null: 2>&1 | cut -d' ' -f1
}

to_main_menu
press Return        # "Einzelspieler"
see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
shot slots
press Return        # "Slot 1": no file there, so "NEUES SPIEL"
see 60 "no new game after \"Slot 1\"" window_differs slots
[ -e "$work/slot1.dat" ] && fail "slot1.dat exists before the new game"
shot new_game
press Return        # "Leicht": saved at once, the mission begins
see 60 "no mission after \"Leicht\"" window_differs new_game
shot mission_a
# The play area keeps changing: more than 1000 pixels between two pictures.
mission_moves() {
    shot mission_b
    moved=$(play_area_difference mission_a mission_b)
    [ "${moved:-0}" -gt 1000 ]
}
see 60 "the mission does not move" mission_moves
echo "mission: $moved pixels of the play area changed"

leave_mission key r # R leaves the campaign, nothing saved
choose_ende         # "Ende": only the main menu has it there
[ "$status" = 0 ] || fail "after R and \"Ende\": $status"

expected=$(printf '00000000 01000000 0a00 3200 0100 0000 0000' | tr -d ' ')
actual=$(xxd -p "$work/slot1.dat" | tr -d '\n')
[ "$actual" = "$expected" ] || fail "slot1.dat holds $actual, expected $expected"
echo "slot1.dat: $actual"
echo "PASS"
