#!/usr/bin/env bash
# The game's processor share during a mission under Xvfb, against the bare
# Allegro window (bare_window) measured in the same run, side by side, so
# that whatever else the machine does weighs on both alike.
# Usage: desktop_cpu.sh <game folder> <bare_window> [seconds]
set -u
game_dir=$(cd "$1" && pwd)
bare=$2
seconds=${3:-20}
. "$(dirname "$0")/../tests/desktop_lib.sh"

start_xvfb
start_game "$game_dir"

# Through the title into a new game on "Leicht" on slot 1 of the empty folder.
sleep 8; press space; sleep 6; press space; sleep 2.5
press Return; sleep 0.5; press Return; sleep 0.5; press Return
sleep 2
"$bare" $((seconds + 5)) &
bare_pid=$!
sleep 2

# Processor time (user + system, clock ticks) of a process so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
game_before=$(cpu_ticks "$game_pid"); bare_before=$(cpu_ticks "$bare_pid")
sleep "$seconds"
game_after=$(cpu_ticks "$game_pid"); bare_after=$(cpu_ticks "$bare_pid")
hz=$(getconf CLK_TCK)
awk -v g=$((game_after - game_before)) -v b=$((bare_after - bare_before)) -v s="$seconds" -v hz="$hz" 'BEGIN {
    printf "over %d s: game %.1f%% of a core, bare window %.1f%%, ratio %.2f\n",
           s, 100 * g / hz / s, 100 * b / hz / s, (b > 0 ? g / b : 0) }'
press r
wait "$bare_pid"
