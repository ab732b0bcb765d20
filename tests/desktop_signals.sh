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
if [ "$place" = title ]; then
    see 120 "no start prompt" start_prompt_shown
    press space
    see 60 "space did not pass the start prompt" start_prompt_passed
    see 60 "no title" title_shown
else
    to_main_menu
fi
if [ "$place" = mission ]; then
    # "Einzelspieler", the empty slot 1, "Leicht": mission 1 with its music.
    press space
    see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
    shot slots
    press space
    see 60 "no new game after \"Slot 1\"" window_differs slots
    shot new_game
    press space
    see 60 "no mission after \"Leicht\"" window_differs new_game
    [ -f "$work/slot1.dat" ] || fail "no new game was made on the way to the mission"
fi
if [ "$place" = duel ]; then
    # "Mehrspieler", "Level 1", "Sudden Death": a fight with the duel's music.
    cp "$work/main_menu.png" "$work/menu.png"
    press Down
    see 30 "the cursor did not go down to \"Mehrspieler\"" main_menu_shown 2
    press space
    see 60 "no arena menu after \"Mehrspieler\"" window_differs main_menu
    shot arenas
    press space
    see 60 "no mode menu after \"Level 1\"" window_differs arenas
    press space
    duel_shown() {
        shot duel
        changed=$(compare -metric AE "$work/menu.png" "$work/duel.png" null: 2>&1)
        [ "${changed%% *}" -gt 100000 ] 2>/dev/null
    }
    see 60 "no duel on screen after \"Sudden Death\"" duel_shown
fi

# The music, once a second of audio has come that is not silent (the music
# may begin a moment after the screen): each second heard on its own.
from=$(size)
music_heard() {
    local to
    to=$(size)
    read -r seconds rms <<<"$(level "$from" "$to")"
    awk -v s="$seconds" 'BEGIN { exit !(s >= 1) }' || return 1
    from=$to
    awk -v r="$rms" 'BEGIN { exit !(r != "none" && r > 0.02) }'
}
wait_until 60 music_heard || fail "no music playing on the $place (RMS ${rms:-none} in the last second)"
echo "before SIG$signal on the $place: $seconds s of audio, RMS amplitude $rms"

kill -s "$signal" "$game_pid"
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "SIG$signal on the $place: status $status"; }
! grep -q "Shutting down Allegro" "$work/out.log" || fail "Allegro's own handler ran: $(cat "$work/out.log")"
complete_log "$work/log.txt" || fail "log.txt: $(cat "$work/log.txt")"
echo "SIG$signal on the $place: left with status 0"
echo "PASS"
