#!/usr/bin/env bash
# A recorded run whose start-up fails keeps the recording made earlier under
# the same name. A recorded run that never ends: the game is killed in the main menu. While
# it ran, the recording made earlier under the same name stayed as it was and
# the new one was written beside it, second by second; killed, the game
# leaves that file, which replays (--fast) up to its last whole second and
# says it was cut short. The recording game's window shows the game's icon.
# Usage: desktop_replay_killed.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

mkdir "$work/tmp"
export TMPDIR=$work/tmp

start_xvfb
cp "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
printf 'an earlier recording\n' >"$work/run.vrp"

# A start-up that fails once the window is open (no veltrano.dat) keeps the earlier recording.
(cd "$work" && ./veltrano --record run.vrp >"$work/failed.log" 2>&1)
failed_status=$?
[ "$failed_status" = 1 ] || { cat "$work/failed.log"; fail "a start without veltrano.dat ended with $failed_status"; }
grep -q 'veltrano.dat' "$work/failed.log" || { cat "$work/failed.log"; fail "the failed start did not name veltrano.dat"; }
[ "$(cat "$work/run.vrp")" = "an earlier recording" ] || fail "a failed start changed run.vrp"
[ -z "$(cd "$work" && ls run.vrp.?????? 2>/dev/null)" ] || fail "a failed start left a recording beside run.vrp"

cp "$game_dir/veltrano.dat" "$work/"
start_in "$work" ./veltrano --record run.vrp

sleep 8
press space         # "Beliebige Taste"
sleep 6
press space         # out of the title
sleep 6             # some seconds in the main menu
icon=$(xprop -id "$wid" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | grep -c '^_NET_WM_ICON = ')
[ "$icon" = 1 ] || fail "the recording game's window has no icon"
[ "$(cat "$work/run.vrp")" = "an earlier recording" ] || fail "run.vrp changed while the new run was recorded"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""

[ "$(cat "$work/run.vrp")" = "an earlier recording" ] || fail "run.vrp changed when the game was killed"
partial=$(cd "$work" && ls run.vrp.?????? 2>/dev/null)
[ "$(echo "$partial" | grep -c .)" = 1 ] || fail "not one recording left beside run.vrp: $(ls "$work")"
echo "left: $partial, $(stat -c %s "$work/$partial") bytes"

info=$(cd "$work" && ./veltrano --replay-info "$partial")
echo "$info"
echo "$info" | grep -q '^ended:   cut short' || fail "--replay-info does not say it was cut short"
seconds=$(echo "$info" | sed -n 's/^length:  [0-9:]* (\([0-9]*\) seconds of play.*/\1/p')
[ -n "$seconds" ] && [ "$seconds" -ge 4 ] || fail "the recording holds ${seconds:-no} seconds of play"

fast=$(cd "$work" && env -u DISPLAY ./veltrano --replay "$partial" --fast 2>"$work/fast.err")
fast_status=$?
echo "fast: $fast"
cat "$work/fast.err"
[ "$fast_status" = 1 ] || fail "the replay of a recording cut short ended with $fast_status"
echo "$fast" | grep -q ' matches the recording up to where it was cut short$' || fail "--fast says: $fast"
grep -q "^veltrano: $partial: the recording was cut short after second $seconds " "$work/fast.err" ||
    fail "no line says where it was cut short"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
echo "PASS"
