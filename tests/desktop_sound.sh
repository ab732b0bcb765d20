#!/usr/bin/env bash
# Hears the title music: runs the real game under Xvfb with ALSA's default
# device replaced by a file, so everything Allegro plays lands in capture.raw
# (no sound card needed). The loading screen plays nothing, so the audio
# written up to the key press must be silence; the title plays only its music
# (no samples), so the audio written while the title is on screen must not be.
# With a music volume given, veltrano.cfg sets [sound] music to it: at 0 the
# title is silent, like the loading screen; at 3 it is heard, at about 3/10 of
# its full loudness (an RMS amplitude near 0.035 rather than 0.115).
# Usage: desktop_sound.sh <game folder> [music volume]
# Exit status 77 (skipped): the build made no patches.dat (freepats missing).
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

. "$(dirname "$0")/desktop_sound_lib.sh"

music=${2:-}
[ -z "$music" ] || printf '[sound]\nmusic = %s\n' "$music" >"$work/veltrano.cfg"

start_xvfb
HOME="$work/home" start_game "$game_dir"

# The sound driver starts about 2.5 s in; the key is wanted once the start
# prompt is there. When the first audio reaches the file is noted on the
# way (at most 120 s of looking), to tell the capture's speed by.
(for _ in $(seq 2400); do
    [ "$(size)" -gt 0 ] && { date +%s.%N >"$work/first_audio"; exit; }
    sleep 0.05
done) &
first_audio_watch=$!
see 120 "no start prompt" start_prompt_shown
before_key=$(size)
key_time=$(date +%s.%N)
xdotool keydown space; sleep 0.3; xdotool keyup space
# The joke lines, a black second, then the title fades in to its music; the
# listening window begins once it stands at full brightness and lasts 4 s.
see 60 "space did not pass the start prompt" start_prompt_passed
see 60 "no title" title_shown
title_from=$(size)
from_time=$(date +%s.%N)
sleep 4
title_to=$(size)
# The listening window: the 4 s and the screenshot before them, which a
# machine busy with other tests makes slower.
window=$(awk -v a="$from_time" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
title_shown || fail "title gone before the end of the listening window"
stop_game

read -r loading_s loading_rms <<<"$(level 0 "$before_key")"
read -r title_s title_rms <<<"$(level "$title_from" "$title_to")"
echo "loading screen: RMS amplitude $loading_rms"
echo "title:          $title_s s of audio in $window s, RMS amplitude $title_rms"

# The capture must run at about real speed for the windows to mean anything:
# the audio before the key against the time from its first bytes to the key
# (a tenth of a second of looking either way, the slack of a starved mixer).
kill "$first_audio_watch" 2>/dev/null; wait "$first_audio_watch" 2>/dev/null
[ -s "$work/first_audio" ] || fail "no audio at all before the key (did the game open ALSA's default device?)"
loading_window=$(awk -v a="$(cat "$work/first_audio")" -v b="$key_time" 'BEGIN { printf "%.2f", b - a }')
echo "loading screen: $loading_s s of audio in the $loading_window s from its first bytes to the key"
awk -v s="$loading_s" -v w="$loading_window" 'BEGIN { exit !(s >= 1 && s >= 0.5 * w - 0.1 && s <= 1.375 * w + 0.5) }' ||
    fail "$loading_s s of audio before the key in $loading_window s, expected at least 1 s and 0.5 to 1.375 times that"
# (A machine busy with builds and other tests can starve the mixer thread
# for a while: down to half the time is allowed.)
awk -v s="$title_s" -v w="$window" 'BEGIN { exit !(s >= 0.5 * w && s <= 1.375 * w) }' ||
    fail "$title_s s of audio in $window s on the title, expected 0.5 to 1.375 times that"
awk -v r="$loading_rms" 'BEGIN { exit !(r != "none" && r < 0.001) }' ||
    fail "sound before any music or sample plays (RMS $loading_rms)"
if [ "$music" = 0 ]; then
    awk -v r="$title_rms" 'BEGIN { exit !(r != "none" && r < 0.001) }' ||
        fail "music = 0, yet the title music is heard (RMS $title_rms)"
elif [ "$music" = 3 ]; then
    awk -v r="$title_rms" 'BEGIN { exit !(r != "none" && r > 0.015 && r < 0.07) }' ||
        fail "music = 3: the title music's RMS is $title_rms, expected 0.015 to 0.07"
else
    awk -v r="$title_rms" 'BEGIN { exit !(r != "none" && r > 0.02) }' ||
        fail "the title music is silent (RMS $title_rms)"
fi
# With a device to play on, the game does not claim it has none.
if grep -q "no sound device" "$work/out.log"; then fail "\"no sound device\" printed while playing: $(cat "$work/out.log")"; fi
echo "PASS"
