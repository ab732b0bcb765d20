# Shared pieces of the desktop tests: a display of their own, the game copied
# into a scratch folder and started there, its window found and focused.
# Source it; it sets: work, display, game_pid, wid, X, Y, WIDTH, HEIGHT.
#
# The desktop tests run side by side (run.sh runs ctest with -j), so a test
#  - starts its own server with start_xvfb (the server picks a free display
#    itself) and never names a display number;
#  - keeps every file in $work (the game's copy, its saves and log, HOME for
#    ALSA's .asoundrc, screenshots), never in the build or the home folder;
#  - waits for what it needs to see, with a bound, rather than for a long
#    fixed time: a fixed sleep is only for the game's own pauses (the loading
#    screen's rests, fades), and a check that depends on the pace of the game
#    allows for a machine busy with the other tests;
#  - asks for RUN_SERIAL only when it truly cannot share the machine, and says
#    why beside it in the .cmake file;
#  - carries LABELS desktop and a TIMEOUT a little above its slowest run; one
#    that takes much longer than the others sets COST to its seconds, so that
#    ctest starts it first.

fail() { echo "FAIL: $*"; exit 1; }

# start_xvfb: a 1024x768 true-colour screen on a display of its own. The
# server takes the first free display number itself (no two servers can bind
# the same one) and writes it to a file once it accepts clients.
start_xvfb() {
    # -noreset: what a test sets on the root window stays while no client is connected.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local n=""
    for _ in $(seq 100); do
        read -r n <"$work/display" 2>/dev/null && break
        n=""
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$n" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    display=":$n"
    export DISPLAY=$display
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not answer on $display"
}

# start_game <game folder> [executable]: runs the game (that folder's, or the
# given executable) from a copy of the folder and waits for its window.
start_game() {
    cp "$1/veltrano.dat" "$1/tbild.pcx" "$work/"
    cp "${2:-$1/veltrano}" "$work/veltrano"
    [ -f "$1/patches.dat" ] && cp "$1/patches.dat" "$work/"
    start_in "$work" ./veltrano
}

# start_in <folder> <command>...: runs the game's command there, its output in
# $work/out.log, and waits for its window.
start_in() {
    local folder=$1; shift
    (cd "$folder" && exec "$@") >"$work/out.log" 2>&1 &
    game_pid=$!
    wid=""
    for _ in $(seq 100); do
        wid=$(xdotool search --name "^Veltrano$" 2>/dev/null | tail -1)
        [ -n "$wid" ] && break
        sleep 0.1
    done
    [ -n "$wid" ] || { cat "$work/out.log"; fail "no window appeared"; }
    # The window appears before the video mode has given it its scaled size.
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        [ "$WIDTH" -gt 320 ] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$wid" 2>/dev/null
}

# press <key>: held long enough for the game's polling to see it.
press() { xdotool keydown "$1"; sleep 0.25; xdotool keyup "$1"; sleep 0.25; }

# wait_game: waits up to leave_seconds (5 s unless a script raises it) for the
# game to leave; sets status to its exit status, or to "still running".
leave_seconds=5
wait_game() {
    for _ in $(seq $((leave_seconds * 10))); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game_pid" 2>/dev/null; then
        status="still running"
    else
        wait "$game_pid"
        status=$?
        game_pid=""
    fi
}

# stop_game: ends a game still running. Allegro's own SIGTERM handler can hang
# (it shuts the library down from inside the signal), so SIGKILL follows.
stop_game() {
    [ -n "${game_pid:-}" ] || return 0
    kill "$game_pid" 2>/dev/null
    for _ in $(seq 10); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$game_pid" 2>/dev/null
    wait "$game_pid" 2>/dev/null
    game_pid=""
}

game_pid=""
shot() { import -window root "$work/$1.png"; }
# The second most frequent colour of a part of the window: the text on its background.
text_colour() { # name x y w h
    convert "$work/$1.png" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -format %c histogram:info: |
        sort -rn | sed -n 2p | grep -o '#[0-9A-Fa-f]\{6\}'
}
# Pixels of one colour in a part of the window (window-relative, in window pixels).
count_colour() { # name colour x y w h
    convert "$work/$1.png" -crop "$5x$6+$((X + $3))+$((Y + $4))" +repage -fuzz 12% -fill black +opaque "$2" \
        -fill white -opaque "$2" -format '%[fx:mean*w*h]' info: | cut -d. -f1
}

# The server is waited for, so that its display is free again when the test ends.
stop_xvfb() {
    [ -n "${xvfb_pid:-}" ] || return 0
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}

xvfb_pid=""
work=$(mktemp -d)
trap 'stop_game; stop_xvfb; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
