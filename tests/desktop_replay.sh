#!/usr/bin/env bash
# A campaign run recorded in the real window under Xvfb and played back: a
# new game on "Slot 1" steered and fired by scripted keys for some seconds,
# left with R, then "Ende". The recording must replay to the digest it ends
# with: headless with --fast (with and without --check), and in the window at
# the normal pace while keys are pressed at it. Neither replay may touch the
# slot files beside the game or leave its temporary folder behind.
# Usage: desktop_replay.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
# A busy machine (tests run side by side) may take longer than the usual
# five seconds to shut the game down after "Ende".
leave_seconds=15

# The replay's temporary folders go here, to be seen gone afterwards.
mkdir "$work/tmp"
export TMPDIR=$work/tmp

start_xvfb
cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
start_in "$work" ./veltrano --record run.vrp

to_main_menu
press Return        # "Einzelspieler"
see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
shot slots
press Return        # "Slot 1": a new game
see 60 "no new game after \"Slot 1\"" window_differs slots
shot new_game
press Return        # "Leicht": the mission begins
see 60 "no mission after \"Leicht\"" window_differs new_game
hold_keys() { local t=$1; shift; xdotool keydown "$@"; sleep "$t"; xdotool keyup "$@"; }
hold_keys 1.2 Left space
hold_keys 0.6 Right
hold_keys 1.5 space
hold_keys 0.8 Left d
leave_mission key r # R leaves the campaign
choose_ende
[ "$status" = 0 ] || { cat "$work/out.log"; fail "the recorded run ended with $status"; }
cat "$work/out.log"

line=$(grep '^recorded run.vrp: ' "$work/out.log")
[ -n "$line" ] || fail "no summary line after recording"
digest=$(echo "$line" | sed -n 's/.* digest \([0-9a-f]\{16\}\)$/\1/p')
[ -n "$digest" ] || fail "no digest in: $line"
echo "$line" | grep -q ' mission 1 ' || fail "the run did not play mission 1: $line"
echo "$line" | grep -q ' health - ' && fail "no mission was seen in: $line"
size=$(stat -c %s "$work/run.vrp")
echo "recording: $size bytes"
[ "$size" -lt 4000 ] || fail "the recording of a few seconds takes $size bytes"

slots_before=$(cd "$work" && sha256sum slot*.dat log.txt)
# Headless, without a display.
fast=$(cd "$work" && env -u DISPLAY ./veltrano --replay run.vrp --fast)
fast_status=$?
echo "fast: $fast"
[ "$fast_status" = 0 ] || fail "--fast ended with $fast_status"
[ "$fast" = "${line#recorded run.vrp: } matches the recording" ] || fail "--fast says: $fast"
(cd "$work" && env -u DISPLAY ./veltrano --replay run.vrp --fast --check "$digest" >/dev/null) ||
    fail "--check with the recorded digest failed"
wrong=$(printf '%016x' $(( 0x${digest:0:15} ^ 1 )))
wrong=${wrong:1}${digest:15}
(cd "$work" && env -u DISPLAY ./veltrano --replay run.vrp --fast --check "$wrong" >/dev/null 2>"$work/check.err")
[ $? = 1 ] || fail "--check with another digest did not end with status 1"
grep -q "not $wrong" "$work/check.err" || fail "--check's complaint: $(cat "$work/check.err")"

# In the window at the normal pace; what the keyboard does is ignored, but
# F11 still switches to fullscreen and back. The player's settings file
# beside the game is read (its faulty line is reported), though the replay
# runs in a folder of its own.
printf '[display]\nscale = banana\n' >"$work/veltrano.cfg"
start_in "$work" ./veltrano --replay run.vrp
press F11
see 60 "F11 did not switch the replay to fullscreen" only_window 1024x768
press F11
see 60 "F11 did not bring the replay's window back" only_window 960x720
wid=$(xdotool search --name "^Veltrano$" | tail -1)
xdotool windowfocus --sync "$wid" 2>/dev/null
# Keys that would act in the main menu, pressed once the replay shows it.
see 120 "the replay did not come to the main menu" main_menu_shown
press r
press Escape
press Down
wait_game
for _ in $(seq 14); do [ "$status" = "still running" ] || break; wait_game; done
[ "$status" = 0 ] || { cat "$work/out.log"; fail "the replay in the window ended with $status"; }
grep -q 'banana' "$work/out.log" || { cat "$work/out.log"; fail "the window replay did not read the player's veltrano.cfg"; }
window=$(grep '^frames ' "$work/out.log")
echo "window: $window"
[ "$window" = "$fast" ] || fail "the replay in the window says: $window"

[ "$(cd "$work" && sha256sum slot*.dat log.txt)" = "$slots_before" ] || fail "a replay touched the slot files or the log"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
echo "PASS"
