# Shared pieces of the desktop tests: a display of their own, the game copied
# into a scratch folder and started there, its window found and focused.
# Source it; it sets: work, display, game_pid, wid, X, Y, WIDTH, HEIGHT.

fail() { echo "FAIL: $*"; exit 1; }

# start_xvfb: a display of its own, a 1024x768 true-colour screen. Xvfb takes
# a free display number itself and names it once it accepts clients, so tests
# started at the same moment never share one.
start_xvfb() {
    local n
    # -noreset: what a test sets on the root window stays while no client is connected.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    n=$(head -1 "$work/display")
    [ -n "$n" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    display=":$n"
    export DISPLAY=$display
    xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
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

# wait_game: waits up to 5 s for the game to leave; sets status to its exit
# status, or to "still running".
wait_game() {
    for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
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

work=$(mktemp -d)
trap 'stop_game; kill $xvfb_pid 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
