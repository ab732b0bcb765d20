# Shared pieces of the desktop tests: a display of their own, the game copied
# into a scratch folder and started there, its window found and focused.
# Source it; it sets: work, display, game_pid, wid, X, Y, WIDTH, HEIGHT.
#
# The desktop tests run side by side (run.sh runs ctest with -j), so a test
#  - starts its own server with start_xvfb (the server picks a free display
#    itself) and never names a display number;
#  - keeps every file in $work (the game's copy, its saves and log, HOME for
#    ALSA's .asoundrc, screenshots), never in the build or the home folder;
#  - waits for what it needs to see on the screen, with a bound (wait_until
#    and see, and the screens below), never for a fixed time: a machine busy
#    with the other tests (or a build beside them) runs the game at its own
#    pace, and a key pressed before the screen that waits for it is lost; a
#    check that depends on the pace of the game allows for that too;
#  - asks for RUN_SERIAL only when it truly cannot share the machine, and says
#    why beside it in the .cmake file;
#  - carries LABELS desktop and a TIMEOUT a little above its slowest run; one
#    that takes much longer than the others sets COST to its seconds, so that
#    ctest starts it first.

fail() { echo "FAIL: $*"; exit 1; }

# The recording FILE in $work, replayed headless (--fast), ends in the
# summary its run printed ("recorded FILE: ..." in out.log) and matches it.
replays_as_recorded() { # file
    local recorded fast status
    recorded=$(grep "^recorded $1: " "$work/out.log")
    [ -n "$recorded" ] || fail "no summary line after recording $1"
    fast=$(cd "$work" && env -u DISPLAY ./veltrano --replay "$1" --fast)
    status=$?
    echo "fast: $fast"
    [ "$status" = 0 ] || fail "--fast of $1 ended with $status"
    [ "$fast" = "${recorded#recorded $1: } matches the recording" ] || fail "--fast of $1 says: $fast"
}

# log.txt as a game that got going leaves it: the ten lines of start-up and,
# among them, only the game's own warnings ("veltrano: ...", as on the
# terminal: no sound device, a settings line it could not use).
complete_log() { # file
    [ -f "$1" ] && [ "$(grep -vc '^veltrano: ' "$1")" = 10 ]
}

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
        wid=$(xdotool search --name "^Veltrano( |$)" 2>/dev/null | tail -1)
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
# screen_shot <file.png>: a picture of the whole screen, by the build's quick
# grabber (VELTRANO_X11_SHOT, which ctest hands every desktop test), else by
# ImageMagick's import.
screen_shot() {
    if [ -n "${VELTRANO_X11_SHOT:-}" ]; then "$VELTRANO_X11_SHOT" "$1"; else import -window root "$1"; fi
}
shot() { screen_shot "$work/$1.png"; }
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

# wait_until <seconds> <command>...: runs the command every 0.2 s until it
# succeeds; fails (status 1) when it has not within that many seconds.
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}
# see <seconds> <what is missing> <command>...: wait_until, failing the test
# with that message.
see() {
    local seconds=$1 missing=$2
    shift 2
    wait_until "$seconds" "$@" || fail "$missing"
}

# The screens every run passes, as the window shows them (320x240 at 3x, the
# play area from window row 60). Each takes its own screenshot; wait for them
# with see or wait_until.
#
# The loading screen's lines, in the default palette: "Beliebige Taste zum
# Starten druecken!" (yellow, screen row 110), then the first joke line (red,
# row 130).
start_prompt_shown() { shot prompt; [ "$(count_colour prompt 'rgb(255,255,85)' 15 330 900 24)" -gt 200 ]; }
# The start prompt passed: the joke line under it, or (the jokes stand only 2 s,
# less than a busy machine may take between two pictures) the prompt gone.
start_prompt_passed() {
    shot joke
    [ "$(count_colour joke 'rgb(170,0,0)' 15 390 900 24)" -gt 200 ] ||
        [ "$(count_colour joke 'rgb(255,255,85)' 15 330 900 24)" -le 200 ]
}
# The title at its full brightness: the fade-in is over and the title waits
# for a button (it polls none while it fades). The play area's mean is 0.2120
# then; each step of the fade before it is at least 1/64 darker.
title_shown() {
    shot title_now
    convert "$work/title_now.png" -crop "960x600+$X+$((Y + 60))" +repage -format '%[fx:mean]' info: |
        awk '{ exit !($1 >= 0.2115 && $1 <= 0.2125) }'
}
# The main menu's three lines ("Einzelspieler", "Mehrspieler", "Ende") and
# their colours: the cursor's line yellow, the others grey.
MENU_LINES=("330 210 150 45" "330 345 150 45" "330 480 150 45")
MENU_HIGHLIGHT='#FFFF55'
MENU_ITEM='#AAAAAA'
main_menu_shown() { # [the cursor's line, 1 to 3; 1]
    shot main_menu
    local i want
    for i in 1 2 3; do
        want=$MENU_ITEM
        [ "$i" = "${1:-1}" ] && want=$MENU_HIGHLIGHT
        # shellcheck disable=SC2086
        [ "$(text_colour main_menu ${MENU_LINES[i - 1]})" = "$want" ] || return 1
    done
}
# window_differs <name>: the window shows something other than screenshot <name>.
window_differs() {
    shot differs
    [ "$(compare -metric AE "$work/$1.png" "$work/differs.png" null: 2>&1 | cut -d' ' -f1)" != 0 ]
}

# to_main_menu [command pressing a button]: from the start, through the
# loading screen and the title, to the main menu, each button pressed once the
# screen waits for it (press space by default); leaves the main menu's
# screenshot in main_menu.png.
to_main_menu() {
    [ $# -gt 0 ] || set -- press space
    see 120 "no start prompt on the loading screen" start_prompt_shown
    "$@"
    see 60 "$* did not pass the start prompt" start_prompt_passed
    see 60 "no title" title_shown
    "$@"
    see 60 "no main menu after $* on the title" main_menu_shown
}

# The shown top-level windows' sizes, "<width>x<height> " each.
shown_sizes() {
    local id
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | awk '
            /Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { shown = 1 }
            END { if (shown) printf "%s ", w "x" h }'
    done
}
# only_window <width>x<height>: one window is shown, of that size.
only_window() { [ "$(shown_sizes)" = "$1 " ]; }

# play_area_still: the window is the same in three screenshots in a row (a
# mission scrolls in every frame, so it has stopped); call it until it says
# so, as wait_until does, after setting still_count=0.
still_count=0
play_area_still() {
    shot still_b
    if [ "$still_count" -gt 0 ] &&
        [ "$(compare -metric AE "$work/still_a.png" "$work/still_b.png" null: 2>&1 | cut -d' ' -f1)" = 0 ]; then
        still_count=$((still_count + 1))
    else
        still_count=1
    fi
    mv "$work/still_b.png" "$work/still_a.png"
    [ "$still_count" -ge 3 ]
}
# leave_mission <key NAME | pad BUTTON>: R (or L) held until the mission
# stands still (the game has left it, and the main menu waits for the button
# to be let go), let go; then the main menu. A game starved of the processor
# can stand still without having seen the button: then the mission moves on
# and the button is held again (in the main menu it does nothing), five
# times at most.
leave_mission() {
    local attempt
    for attempt in 1 2 3 4 5; do
        case $1 in
        key) xdotool keydown "$2" ;;
        pad) pad_hold "$2" ;;
        esac
        still_count=0
        wait_until 60 play_area_still
        local still=$?
        case $1 in
        key) xdotool keyup "$2" ;;
        pad) pad_release "$2" ;;
        esac
        [ "$still" = 0 ] || fail "the mission goes on with $1 $2 held"
        wait_until 20 main_menu_shown && return 0
    done
    fail "no main menu after $1 $2 in the mission"
}

# choose_ende: from the main menu with the cursor on its first line, the
# cursor down to "Ende" and Return; sets status as wait_game does.
choose_ende() {
    press Down
    see 30 "the cursor did not go down to \"Mehrspieler\"" main_menu_shown 2
    press Down
    see 30 "the cursor did not go down to \"Ende\"" main_menu_shown 3
    press Return
    wait_game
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
