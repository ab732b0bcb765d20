#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP leave the game as "Ende" does, with status 0,
# while its music plays (Allegro's own handler used to abort there): the real
# game under Xvfb with its sound going to a file, the signal sent on the title,
# in the main menu, in mission 1 or in a duel fight once the music is heard.
# Usage: desktop_signals.sh <game folder> <TERM|INT|HUP> <title|menu|mission|duel>
# Exit status 77 (skipped): the build made no patches.dat (freepats missing).
set -u
game_dir=$(cd "$1" && pwd)
signal=$2
place=$3
. "$(dirname "$0")/desktop_lib.sh"

. "$(dirname "$0")/desktop_sound_lib.sh"

start_xvfb
# With job control the game is started as from a terminal: a background job
# of a script would otherwise start with SIGINT ignored.
set -m
HOME="$work/home" start_game "$game_dir"

# Loading screen, a key, the joke lines and the title's fade-in.
sleep 8
press space
sleep 5.5
if [ "$place" != title ]; then
    press space
    sleep 3
fi
if [ "$place" = mission ]; then
    # "Einzelspieler", the empty slot 1, "Leicht": mission 1 with its music.
    press space
    sleep 1
    press space
    sleep 1
    press space
    sleep 3
    [ -f "$work/slot1.dat" ] || fail "no new game was made on the way to the mission"
fi
if [ "$place" = duel ]; then
    # "Mehrspieler", "Level 1", "Sudden Death": a fight with the duel's music.
    shot menu
    press Down
    press space
    sleep 1
    press space
    sleep 1
    press space
    sleep 2
    shot duel
    changed=$(compare -metric AE "$work/menu.png" "$work/duel.png" null: 2>&1)
    [ "${changed%% *}" -gt 100000 ] 2>/dev/null || fail "no duel on screen ($changed pixels changed from the menu)"
fi

from=$(size)
sleep 2
read -r seconds rms <<<"$(level "$from" "$(size)")"
echo "before SIG$signal on the $place: $seconds s of audio, RMS amplitude $rms"
awk -v r="$rms" 'BEGIN { exit !(r != "none" && r > 0.02) }' || fail "no music playing on the $place (RMS $rms)"

kill -s "$signal" "$game_pid"
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "SIG$signal on the $place: status $status"; }
! grep -q "Shutting down Allegro" "$work/out.log" || fail "Allegro's own handler ran: $(cat "$work/out.log")"
[ "$(wc -l < "$work/log.txt")" = 10 ] || fail "log.txt: $(cat "$work/log.txt")"
echo "SIG$signal on the $place: left with status 0"
echo "PASS"
