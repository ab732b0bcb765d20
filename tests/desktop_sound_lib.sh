# Sound capture for the desktop tests: ALSA's default device replaced by a
# file, so everything Allegro plays lands in $capture (no sound card needed).
# Source it after desktop_lib.sh, with game_dir set; start the game with
# HOME="$work/home". Sets: capture, RATE, FRAME_BYTES; defines size and level.
# Exits with status 77 (skipped) when the build made no patches.dat: without
# it the game has no music.

if [ ! -f "$game_dir/patches.dat" ]; then
    echo "SKIP: $game_dir/patches.dat was not built (install freepats and configure again)"
    exit 77
fi
command -v sox >/dev/null || fail "sox is needed to measure the sound (run.sh installs it)"

# Allegro's ALSA driver pushes fragments of 441 frames; with the default size
# the null device below swallows them faster than real time.
printf '[sound]\nalsa_fragsize = 441\n' >"$work/allegro.cfg"

# ALSA reads $HOME/.asoundrc: the default device converts whatever Allegro
# sends (it uses unsigned 16 bit) to signed 16-bit stereo at 44100 Hz and
# writes it to a raw file on its way to the null device.
capture=$work/capture.raw
RATE=44100
FRAME_BYTES=4
mkdir -p "$work/home"
cat >"$work/home/.asoundrc" <<EOF
pcm.!default {
    type plug
    slave {
        pcm {
            type file
            slave.pcm "null"
            file "$capture"
            format "raw"
        }
        format S16_LE
        rate $RATE
        channels 2
    }
}
EOF

size() { stat -c %s "$capture" 2>/dev/null || echo 0; }
# Level of the audio written between two file sizes: "<seconds> <RMS amplitude>".
level() { # from to
    local from=$(($1 / FRAME_BYTES * FRAME_BYTES)) to=$(($2 / FRAME_BYTES * FRAME_BYTES))
    tail -c +$((from + 1)) "$capture" | head -c $((to - from)) >"$work/part.raw"
    local rms
    rms=$(sox -t raw -r $RATE -e signed-integer -b 16 -c 2 "$work/part.raw" -n stat 2>&1 |
        sed -n 's/^RMS  *amplitude: *//p')
    echo "$(awk -v b=$((to - from)) -v r=$RATE -v f=$FRAME_BYTES 'BEGIN { printf "%.2f", b / r / f }') ${rms:-none}"
}
