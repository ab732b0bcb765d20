# A stand-in gamepad for the desktop tests: the game started with the library
# built as the pad_standin target (tests/pad_standin.cpp) preloaded sees a pad
# with two axes and eight buttons on /dev/input/js0, fed from a FIFO in the
# test's scratch folder. Source it after desktop_lib.sh.
#
#   . "$(dirname "$0")/desktop_lib.sh"
#   . "$(dirname "$0")/desktop_pad_lib.sh"
#   start_xvfb
#   start_game_with_pad "$game_dir" "$standin"     # $standin: $<TARGET_FILE:pad_standin>
#   pad_press 1          # the pad's right face button: the handheld's B
#   pad_stick down 0.3   # stick held down for 0.3 s, then centred
#   pad_hold 1 0 3 2     # several buttons held together ...
#   pad_release 1 0 3 2  # ... and let go
#
# Buttons are the Linux numbers the game maps: 0 bottom (X), 1 right (B),
# 2 left (A), 3 top (Y), 4 left shoulder (L), 5 right shoulder (R). Axis 0 is
# left-right, axis 1 up-down, from -32767 to 32767.
#
# Events written before the game opened the pad wait in the FIFO. Under the
# sanitizer build the preloaded library comes before the sanitizer's runtime,
# which the game is told to accept.

# start_game_with_pad <game folder> <stand-in library> [executable]: like
# start_game, with the pad plugged in (opened first unless open_pad was
# called already, to script events for the game's very first poll).
start_game_with_pad() {
    local standin
    standin=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    [ -f "$standin" ] || fail "no stand-in pad library at $2"
    cp "$1/veltrano.dat" "$1/tbild.pcx" "$work/"
    cp "${3:-$1/veltrano}" "$work/veltrano"
    [ -f "$1/patches.dat" ] && cp "$1/patches.dat" "$work/"
    [ -n "${pad_fifo:-}" ] || open_pad
    start_in "$work" env LD_PRELOAD="$standin" VELTRANO_PAD_EVENTS="$pad_fifo" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" ./veltrano
}

# open_pad: makes the FIFO (pad_fifo) and keeps it open in this shell, for
# reading and writing: a write never blocks for want of a reader, and nothing
# is lost between writes.
open_pad() {
    pad_fifo=$work/pad.fifo
    rm -f "$pad_fifo"
    mkfifo "$pad_fifo" || fail "cannot make $pad_fifo"
    exec {pad_fd}<>"$pad_fifo"
}

# pad_event <type> <number> <value>: one Linux joystick event (type 1 button,
# 2 axis), 8 bytes: time (32 bits), value (16 bits, signed), type, number.
pad_event() {
    local v=$(($3 & 0xffff))
    printf "$(printf '\\x00\\x00\\x00\\x00\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8)) "$1" "$2")" >&"$pad_fd"
}

pad_button() { pad_event 1 "$1" "$2"; }   # <button> <1 pressed | 0 released>
pad_axis() { pad_event 2 "$1" "$2"; }     # <axis> <value>
pad_hold() { local b; for b in "$@"; do pad_button "$b" 1; done; }
pad_release() { local b; for b in "$@"; do pad_button "$b" 0; done; }

# pad_press <button>: held long enough for the game's polling to see it, like press.
pad_press() { pad_hold "$1"; sleep 0.25; pad_release "$1"; sleep 0.25; }

# pad_push <left|right|up|down|centre>: the stick pushed fully that way, and
# left there (centre lets both axes go).
pad_push() {
    case $1 in
    left) pad_axis 0 -32767 ;;
    right) pad_axis 0 32767 ;;
    up) pad_axis 1 -32767 ;;
    down) pad_axis 1 32767 ;;
    centre) pad_axis 0 0; pad_axis 1 0 ;;
    *) fail "pad_push: no direction $1" ;;
    esac
}

# pad_stick <direction> [seconds]: pushed for that long (0.25 s), then centred.
pad_stick() { pad_push "$1"; sleep "${2:-0.25}"; pad_push centre; sleep 0.25; }

# pad_stick_seen <direction> <message> <check> [arguments...]: a menu push
# (pad_stick), then the check waited for; a loaded machine that ran no poll
# while the stick was pushed gets the push again, up to three times (once
# 10 s have shown no change, it did not see the push: the menu redraws the
# moment the stick is centred again).
pad_stick_seen() {
    local direction=$1 message=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        pad_stick "$direction"
        wait_until 10 "$@" && return 0
    done
    fail "$message"
}
