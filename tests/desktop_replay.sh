#!/usr/bin/env bash
# A campaign run recorded in the real window under Xvfb and played back: a
# new game on "Slot 1" steered and fired by scripted keys for some seconds,
# left with R, then "Ende". The recording must replay to the digest it ends
# with: headless with --fast (with and without --check), and in the window at
# the normal pace while keys are pressed at it. In the window the viewer's
# keys work: Space pauses (the window stands still, its title says so), '.'
# steps one frame, '+' speeds the replay up and '-' slows it down, and the
# replay still ends as the recording did; Escape ends a replay with status 0.
# No replay may touch the slot files beside the game or leave its temporary
# folder behind.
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
# A few seconds on the main menu: play the replay's viewer measures its pace
# in, and where a Space that reached the game (B) would choose "Einzelspieler".
sleep 6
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

# A window replay's title: "Veltrano – replay 0:04 / 0:13", the seconds of
# play so far and the recording's, then how it is played.
length=$(cd "$work" && ./veltrano --replay-info run.vrp | sed -n 's/^length: *\([0-9]*:[0-9][0-9]\) .*/\1/p')
[ -n "$length" ] || fail "--replay-info names no length"
title() { xdotool getwindowname "$wid" 2>/dev/null; }
title_says() { title | grep -Eq "^Veltrano – replay [0-9]+:[0-9]{2} / $length$1\$"; }
title_seconds() { title | sed -n 's/^Veltrano – replay \([0-9]*\):\([0-9][0-9]\) .*/\1 \2/p' | awk '{ print $1 * 60 + $2 }'; }
# see, for the title: see_title <seconds> <what is missing> <what follows the times>.
see_title() { wait_until "$1" title_says "$3" || fail "$2; the title says: $(title)"; }
paused_frame() { title | sed -n 's/.*paused at frame \([0-9]*\))$/\1/p'; }
# The mission in flight: its difficulty, "Leicht", in green at the top of the
# play area, and the picture moving (not the last frame, standing while the
# game waits for R to be let go).
mission_flying() { shot mission; [ "$(count_colour mission '#55FF55' 395 80 165 40)" -gt 500 ] && window_differs mission; }
# play_area_still, and the title still names the frame it was paused at.
stands_still_at() { # frame
    still_count=0
    see 20 "the paused replay does not stand still" play_area_still
    [ "$(paused_frame)" = "$1" ] || fail "paused at frame $1, the title now says: $(title)"
}
# The rows of the window the mission's background moved down from one
# screenshot to another: of 0 to 9, the one that leaves the fewest pixels of
# the middle of the play area differing.
background_shift() { # before after
    local rows best=-1 best_count=-1 count
    convert "$work/$1.png" -crop "960x400+$X+$((Y + 150))" +repage "$work/shift_a.png"
    for rows in 0 1 2 3 4 5 6 7 8 9; do
        convert "$work/$2.png" -crop "960x400+$X+$((Y + 150 + rows))" +repage "$work/shift_b.png"
        count=$(compare -metric AE "$work/shift_a.png" "$work/shift_b.png" null: 2>&1 | cut -d' ' -f1)
        if [ "$best" -lt 0 ] || [ "$count" -lt "$best_count" ]; then best=$rows; best_count=$count; fi
    done
    echo "$best"
}
# The wall time in milliseconds the replay takes for two seconds of play, as
# the title counts them, from the moment its count goes on (polled every 20 ms, for 60 s at most).
now_ms() { echo $(($(date +%s%N) / 1000000)); }
title_reaches() { # seconds
    local end=$((SECONDS + 60)) seen
    while :; do
        seen=$(title_seconds)
        [ -n "$seen" ] && [ "$seen" -ge "$1" ] && return 0
        [ "$SECONDS" -lt "$end" ] || fail "the replay's title did not come to second $1: $(title)"
        sleep 0.02
    done
}
two_seconds_of_play() {
    local from
    from=$(title_seconds)
    title_reaches $((from + 1))
    local start=$(now_ms)
    title_reaches $((from + 3))
    took=$(($(now_ms) - start))
}

# The replay in the window ends by itself with status 0, in the summary the
# fast replay printed, and leaves no temporary folder behind.
ends_as_fast() { # what
    wait_game
    for _ in $(seq 14); do [ "$status" = "still running" ] || break; wait_game; done
    [ "$status" = 0 ] || { cat "$work/out.log"; fail "$1 ended with $status"; }
    local said
    said=$(grep '^frames ' "$work/out.log")
    echo "$1: $said"
    [ "$said" = "$fast" ] || fail "$1 says: $said"
    [ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
}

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
wid=$(xdotool search --name "^Veltrano( |$)" | tail -1)
xdotool windowfocus --sync "$wid" 2>/dev/null
# Keys that would act in the main menu, pressed once the replay shows it.
see 120 "the replay did not come to the main menu" main_menu_shown
press r
press s
press Down
ends_as_fast "the replay in the window"
grep -q 'banana' "$work/out.log" || { cat "$work/out.log"; fail "the window replay did not read the player's veltrano.cfg"; }

# The viewer's keys, in the mission.
start_in "$work" ./veltrano --replay run.vrp
see_title 30 "the replay's title does not say it is one" ""
see 120 "the replay did not come to the mission" mission_flying
press space
see_title 10 "Space did not pause the replay" " \(paused at frame [0-9]+\)"
frame=$(paused_frame)
stands_still_at "$frame"
shot before_steps
press period
see_title 10 "'.' did not show the next frame" " \(paused at frame $((frame + 1))\)"
stands_still_at $((frame + 1))
press period
see_title 10 "'.' did not show the next frame" " \(paused at frame $((frame + 2))\)"
stands_still_at $((frame + 2))
shot after_steps
# The background climbs a row every second frame: three rows of the window.
shift=$(background_shift before_steps after_steps)
[ "$shift" = 3 ] || fail "two steps moved the mission's background by $shift rows of the window, not 3"
# The speed changes while paused, and the replay stays paused.
xdotool key minus
see_title 10 "'-' did not slow the replay down" " \(1/2×, paused at frame $((frame + 2))\)"
xdotool key plus
see_title 10 "'+' did not bring the replay back to the normal pace" " \(paused at frame $((frame + 2))\)"
press space
see_title 10 "Space did not resume the replay" ""
two_seconds_of_play
normal=$took
xdotool key --delay 60 plus plus plus
see_title 10 "'+' did not make the replay 8 times as fast" " \(8×\)"
two_seconds_of_play
faster=$took
echo "two seconds of play: ${normal} ms at the normal pace, ${faster} ms at 8 times"
[ "$normal" -ge 1500 ] || fail "two seconds of play at the normal pace took ${normal} ms"
[ $((faster * 2)) -lt "$normal" ] || fail "8 times as fast, two seconds of play took ${faster} ms, at the normal pace ${normal} ms"
# Back at the normal pace, paused and resumed on the main menu, where Space
# is B to the game: held as it resumes, it must still not choose anything.
xdotool key --delay 60 minus minus minus
see_title 10 "'-' did not bring the replay back to the normal pace" ""
see 60 "the replay did not come back to the main menu" main_menu_shown
press space
see_title 10 "Space did not pause the replay on the main menu" " \(paused at frame [0-9]+\)"
press space
see_title 10 "Space did not resume the replay on the main menu" ""
ends_as_fast "the replay the viewer paused, stepped and sped"

# Escape, here while paused, ends the replay as closing the window does.
start_in "$work" ./veltrano --replay run.vrp
see_title 30 "the replay's title does not say it is one" ""
press space
see_title 10 "Space did not pause the replay" " \(paused at frame [0-9]+\)"
press Escape
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "the replay left with Escape ended with $status"; }
grep -q '^frames .* left before the end of the recording$' "$work/out.log" ||
    { cat "$work/out.log"; fail "the replay left with Escape does not say so"; }

[ "$(cd "$work" && sha256sum slot*.dat log.txt)" = "$slots_before" ] || fail "a replay touched the slot files or the log"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind: $(ls -A "$work/tmp")"
echo "PASS"
