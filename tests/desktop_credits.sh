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

sleep 8
press space           # "Beliebige Taste"
sleep 6
press space           # leave the title
sleep 2.5
shot menu
highlight=$(text_colour menu 330 210 150 45)
[ -n "$highlight" ] || fail "no main menu"
press Return          # "Einzelspieler"
sleep 1
press Return          # "Slot 1": mission 5, the credits at once

# After about 6 s the old screen has scrolled away: black with the names
# rising. (Up to 15 s: a machine busy with other tests slows the scroll.)
sleep 5
for _ in $(seq 10); do
    sleep 1
    shot credits1
    lit=$(not_black credits1)
    [ "$lit" -gt 300 ] && [ "$lit" -lt $((960 * 600 / 10)) ] && break
done
[ "$lit" -gt 300 ] && [ "$lit" -lt $((960 * 600 / 10)) ] ||
    fail "no credits text on black in the play area ($lit lit pixels)"
sleep 1
shot credits2
moved=$(compare -metric AE "$work/credits1.png" "$work/credits2.png" null: 2>&1 | cut -d' ' -f1)
[ "${moved:-0}" -gt 100 ] || fail "the credits do not scroll ($moved pixels changed in 1 s)"
echo "credits: $lit lit pixels, $moved changed in a second"

# L runs the rest at the full frame rate (1101 steps at 60 a second, under
# 19 s); the main menu waits for it to be let go, so it is let go now and then.
back=""
for _ in $(seq 15); do
    xdotool keydown l
    sleep 3
    xdotool keyup l
    sleep 1
    shot back
    [ "$(text_colour back 330 210 150 45)" = "$highlight" ] && [ "$(not_black back)" -gt $((960 * 600 / 2)) ] &&
        { back=yes; break; }
done
[ -n "$back" ] || fail "not back in the main menu after the credits"
echo "back in the main menu"
cmp -s "$work/slot1.dat" "$work/slot1.before" || fail "slot1.dat changed"

press Down
press Down
press Return          # "Ende"
wait_game
[ "$status" = 0 ] || fail "after \"Ende\": $status"
echo "PASS"
