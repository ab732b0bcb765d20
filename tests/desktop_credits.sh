#!/usr/bin/env bash
# The real ending in a real window under Xvfb: a slot file that holds mission 5
# is chosen under "Einzelspieler"; the credits scroll up the play area (text on
# black, moving), L runs them at full speed, and the game comes back to the
# main menu with the slot file as it was; "Ende" then leaves with status 0.
# Usage: desktop_credits.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

start_xvfb
# Score 5000, next mission 5, firepower 12, defence 60, "Leicht", shield and laser unlocked.
printf '\x88\x13\x00\x00\x05\x00\x00\x00\x0c\x00\x3c\x00\x01\x00\x01\x00\x01\x00' >"$work/slot1.dat"
cp "$work/slot1.dat" "$work/slot1.before"
start_game "$game_dir"

# Pixels of the play area (the back buffer, 960x600 from row 60 of the window) that are not black.
not_black() { # name
    convert "$work/$1.png" -crop "960x600+$X+$((Y + 60))" +repage -fuzz 5% -fill white +opaque black \
        -colorspace gray -format '%[fx:mean*w*h]' info: | cut -d. -f1
}

to_main_menu
press Return          # "Einzelspieler"
see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
press Return          # "Slot 1": mission 5, the credits at once

# After about 6 s the old screen has scrolled away: black with the names rising.
credits_on_black() {
    shot credits1
    lit=$(not_black credits1)
    [ "$lit" -gt 300 ] && [ "$lit" -lt $((960 * 600 / 10)) ]
}
see 90 "no credits text on black in the play area" credits_on_black
credits_scroll() {
    shot credits2
    moved=$(compare -metric AE "$work/credits1.png" "$work/credits2.png" null: 2>&1 | cut -d' ' -f1)
    [ "${moved:-0}" -gt 100 ]
}
see 60 "the credits do not scroll" credits_scroll
echo "credits: $lit lit pixels, then $moved changed"

# L runs the rest at the full frame rate (1101 steps at 60 a second, under
# 19 s); the main menu waits for it to be let go, so it is let go now and then.
back=""
for _ in $(seq 15); do
    xdotool keydown l
    sleep 3
    xdotool keyup l
    wait_until 2 main_menu_shown && { back=yes; break; }
done
[ -n "$back" ] || fail "not back in the main menu after the credits"
echo "back in the main menu"
cmp -s "$work/slot1.dat" "$work/slot1.before" || fail "slot1.dat changed"

choose_ende
[ "$status" = 0 ] || fail "after \"Ende\": $status"
echo "PASS"
