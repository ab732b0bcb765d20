#!/usr/bin/env bash
# The game's window as a dock or task switcher sees it: its class matches the
# menu entry's StartupWMClass, _NET_WM_PID names the game's process, and
# _NET_WM_ICON holds the menu icon's ship, pixel for pixel the same as the
# menu icons of those sizes; in a window, after fullscreen and back, and after
# F11 pressed twice quickly (the second press during the switch).
# Usage: desktop_window_identity.sh <game folder> <icons folder> <menu entry template>
set -u
icons=$(cd "$2" && pwd)
entry_in=$3
. "$(dirname "$0")/desktop_lib.sh"

# _NET_WM_ICON's values, one a line.
window_icon() { xprop -id "$wid" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null |
                    sed -n 's/^_NET_WM_ICON = //p' | tr -d ' ' | tr ',' '\n'; }
# A PNG's pixels as 0xAARRGGBB numbers, one a line, rows top to bottom.
png_values() { convert "$1" -depth 8 rgba:- | od -An -v -tu1 -w4 |
                   awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'; }

check_window() { # what the window is showing, for the messages
    local class pid
    class=$(xprop -id "$wid" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p')
    [ "$class" = '"veltrano", "Veltrano"' ] || fail "$1: WM_CLASS is ${class:-missing}"
    pid=$(xprop -id "$wid" -notype _NET_WM_PID 2>/dev/null | sed -n 's/^_NET_WM_PID = //p')
    [ "$pid" = "$game_pid" ] || fail "$1: _NET_WM_PID is ${pid:-missing}, the game is $game_pid"

    local values sizes="" at=1 count w h
    values=$(window_icon)
    count=$(printf '%s\n' "$values" | grep -c .)
    [ "$count" -gt 0 ] || fail "$1: no _NET_WM_ICON"
    while [ "$at" -le "$count" ]; do
        w=$(printf '%s\n' "$values" | sed -n "${at}p")
        h=$(printf '%s\n' "$values" | sed -n "$((at + 1))p")
        [ "$w" = "$h" ] && [ "$w" -gt 0 ] || fail "$1: icon of ${w}x${h}"
        local png="$icons/${w}x${w}/apps/veltrano.png"
        [ -f "$png" ] || fail "$1: a ${w}x${w} window icon, but no menu icon of that size"
        [ "$(printf '%s\n' "$values" | sed -n "$((at + 2)),$((at + 1 + w * h))p")" = "$(png_values "$png")" ] ||
            fail "$1: the ${w}x${w} window icon is not the menu icon"
        sizes="$sizes $w"
        at=$((at + 2 + w * h))
    done
    [ "$sizes" = " 16 32 48 64" ] || fail "$1: window icons of sizes$sizes"
    echo "$1: class veltrano/Veltrano, pid $pid, icons$sizes as the menu icons"
}

class_in_entry=$(sed -n 's/^StartupWMClass=//p' "$entry_in")
[ "$class_in_entry" = Veltrano ] || fail "the menu entry's StartupWMClass is ${class_in_entry:-missing}"

start_xvfb
start_game "$1"
# The icon comes with the game's data, loaded a moment after the window opens.
icon_set() { [ -n "$(window_icon | head -1)" ]; }
see 60 "no _NET_WM_ICON on the window" icon_set
check_window "window"

press F11
see 60 "F11 did not switch to fullscreen" only_window 1024x768
press F11
see 60 "F11 did not bring the window back" only_window 960x720
wid=$(xdotool search --name "^Veltrano$" | tail -1)
see 60 "no _NET_WM_ICON on the window after fullscreen and back" icon_set
check_window "after fullscreen and back"

# F11 twice quickly: the second press comes as soon as the window goes (the
# game is inside its switch to fullscreen then, and the library lets go of
# the keys as the focus moves), and is acted on after it: the window comes
# back and stays.
xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool keydown F11
window_gone() { ! xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable; }
end=$((SECONDS + 60))
until window_gone; do [ "$SECONDS" -lt "$end" ] || fail "F11 held did not start a switch: the window stayed"; done
xdotool keyup F11 sleep 0.05 keydown F11 sleep 0.1 keyup F11
see 60 "F11 pressed again during the switch to fullscreen did not bring the window back" only_window 960x720
wid=$(xdotool search --name "^Veltrano$" | tail -1)
see 60 "no _NET_WM_ICON on the window after F11 twice quickly" icon_set
check_window "after F11 twice quickly"
only_window 960x720 || fail "after F11 twice quickly the game went on switching: $(shown_sizes)"
echo "PASS"
