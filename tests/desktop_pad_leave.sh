#!/usr/bin/env bash
# Leaving the game with a gamepad plugged in (the stand-in pad): by the
# window's close button, SIGTERM, SIGINT or SIGHUP once the pad has passed the
# start prompt, and by a damaged veltrano.dat at start-up ("Ende" with the pad:
# desktop_pad.sh). The game must
# leave at once, quietly (only its own "veltrano: ..." lines; no complaint of
# the C library's about a bad free, no abort) and with its usual status: 0, or
# 1 for the damaged datafile.
# Usage: desktop_pad_leave.sh <game folder> <stand-in library> <close|TERM|INT|HUP|datafile> [x11_close tool]
set -u
game_dir=$(cd "$1" && pwd)
standin=$2
way=$3
close_tool=${4:-}
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_pad_lib.sh"

# leave_within <seconds>: waits that long at most for the game to end; sets
# status (or "still running") and took (tenths of a second).
leave_within() {
    local t
    took=0
    for ((t = 0; t < $1 * 10; t++)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
        took=$((took + 1))
    done
    if kill -0 "$game_pid" 2>/dev/null; then
        status="still running"
        cat "$work/out.log"
        fail "$way with the pad: still running after $1 s"
    fi
    wait "$game_pid"
    status=$?
    game_pid=""
}

# The window's own output: the game's lines, nothing from the libraries.
quiet_output() {
    local others
    others=$(grep -v '^veltrano: ' "$work/out.log")
    [ -z "$others" ] || fail "$way with the pad: more than the game's own lines: $(cat "$work/out.log")"
}

start_xvfb
# As from a terminal: a background job of a script starts with SIGINT ignored.
set -m

if [ "$way" = datafile ]; then
    mkdir "$work/damaged"
    head -c 50000 "$game_dir/veltrano.dat" >"$work/damaged/veltrano.dat"
    cp "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/damaged/"
    # The pad held from the start: its events wait for the game.
    open_pad
    pad_hold 1
    pad_push right
    start_game_with_pad "$work/damaged" "$standin"
    leave_within 8
    [ "$status" = 1 ] || { cat "$work/out.log"; fail "damaged datafile with the pad: status $status"; }
    grep -q '^veltrano: .*veltrano.dat is damaged' "$work/out.log" || fail "no word of the damaged datafile"
    quiet_output
    echo "damaged datafile with the pad: status 1 after the loading screen, $(cat "$work/out.log" | tr '\n' ' ')"
    echo "PASS"
    exit 0
fi

start_game_with_pad "$game_dir" "$standin"
# "Beliebige Taste zum Starten druecken!": the pad's left face button starts.
wait_until 30 start_prompt_shown || fail "no start prompt"
pad_press 2
see 60 "the pad's button did not pass the start prompt" start_prompt_passed

case $way in
close)
    "$close_tool" Veltrano || fail "could not ask the window to close"
    ;;
TERM | INT | HUP)
    kill -s "$way" "$game_pid"
    ;;
*)
    fail "no way of leaving called $way"
    ;;
esac

leave_within 3
[ "$status" = 0 ] || { cat "$work/out.log"; fail "$way with the pad: status $status"; }
quiet_output
complete_log "$work/log.txt" || fail "log.txt: $(cat "$work/log.txt")"
echo "$way with the pad: status 0 within $((took / 10)).$((took % 10)) s"
echo "PASS"
