#!/usr/bin/env bash
# F11 and Alt+Enter switch the real game between its window and fullscreen
# under Xvfb (1024x768, no window manager): fullscreen is a window of the
# display's size with the picture scaled 3x, centred, on black; the window
# comes back at 960x720; the picture is the same pixel for pixel. Switched
# during the title's fade-in, in the main menu and in a mission; Alt+Enter
# must not press B.
# Usage: desktop_fullscreen.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

# The shown top-level windows: "<id> <width>x<height>" a line.
shown_windows() {
    local id
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Width:/ { w = $2 } /Height:/ { h = $2 } /Map State: IsViewable/ { shown = 1 }
            END { if (shown) print id, w "x" h }'
    done
}
expect_windows() { # "<width>x<height>" of the one shown window, what
    local shown
    for _ in $(seq 30); do
        shown=$(shown_windows | awk '{ print $2 }' | tr '\n' ' ')
        [ "$shown" = "$1 " ] && { sleep 0.3; return 0; }
        sleep 0.1
    done
    fail "$2: shown windows are '$shown', expected one of $1"
}
# The picture's 960x720 on the display, from a screenshot of the root window.
picture() { # name left top
    import -window root "$work/$1-root.png"
    convert "$work/$1-root.png" -crop "960x720+$2+$3" +repage "$work/$1.png"
}
same_picture() { # a b what
    local differ
    differ=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ"
}
# Fullscreen: the 3x picture at (32,24), black all round it.
fullscreen_picture() { # name
    picture "$1" 32 24
    local border
    border=$(convert "$work/$1-root.png" -fill black -draw "rectangle 32,24 991,743" -format '%[fx:maxima]' info:)
    [ "$border" = 0 ] || fail "$1: the border around the picture is not black ($border)"
}
toggle_f11() { xdotool keydown F11; sleep 0.15; xdotool keyup F11; }
# Held for a second: the keyboard repeats Enter after the switch, and it still must not press B.
toggle_alt_enter() { xdotool keydown alt keydown Return; sleep 1; xdotool keyup Return keyup alt; }
back_to_window() { # name
    expect_windows 960x720 "$1"
    # Xvfb has no window manager to give the window the focus back.
    xdotool windowfocus --sync "$wid" 2>/dev/null
    picture "$1" 0 0
}

start_xvfb
start_game "$game_dir"
expect_windows 960x720 "at start"

# The loading screen ends on a key at about 8 s; then the joke lines (2 s), a
# black second, and the title fades in (about 1.9 s): F11 in the middle of it.
sleep 8
press space
sleep 3.6
toggle_f11
sleep 3
expect_windows 1024x768 "F11 during the title's fade-in"
fullscreen_picture title_full
toggle_f11
back_to_window title_window
same_picture title_full title_window "title, fullscreen and window"
colours=$(convert "$work/title_window.png" -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "title not shown after the fade ($colours colours)"
echo "title faded in through a switch: $colours colours, the same in both"

press space          # leave the title; it fades out to the main menu
sleep 2.5
press Down           # the cursor on "Mehrspieler": B would open the arena menu
picture menu 0 0

toggle_f11
expect_windows 1024x768 "F11 in the main menu"
fullscreen_picture menu_full
same_picture menu menu_full "main menu, window and fullscreen"
toggle_f11
back_to_window menu_window
same_picture menu menu_window "main menu, back in the window"
echo "F11: fullscreen 1024x768 and back to 960x720, the same menu"

toggle_alt_enter
expect_windows 1024x768 "Alt+Enter in the main menu"
fullscreen_picture menu_alt
same_picture menu menu_alt "main menu after Alt+Enter (Enter must not press B)"
toggle_alt_enter
back_to_window menu_alt_window
same_picture menu menu_alt_window "main menu, back in the window after Alt+Enter"
echo "Alt+Enter: fullscreen and back, the menu unchanged"

# A mission: "Einzelspieler", "Slot 1" (empty: a new game), "Leicht". Play
# goes on under the switches, so the two pictures cannot be the same pixel
# for pixel; fullscreen must show the mission scaled, centred on black and
# moving, and the window must come back with the mission in it.
press Up
press Return
press Return
press Return
sleep 1.5
toggle_f11
expect_windows 1024x768 "F11 in a mission"
fullscreen_picture mission_full_1
sleep 0.5
fullscreen_picture mission_full_2
moved=$(compare -metric AE "$work/mission_full_1.png" "$work/mission_full_2.png" null: 2>&1)
[ "${moved%% *}" -gt 1000 ] 2>/dev/null || fail "the mission does not move in fullscreen ($moved pixels changed)"
colours=$(convert "$work/mission_full_2.png" -crop "960x600+0+60" +repage -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "no mission in fullscreen ($colours colours)"
toggle_alt_enter
back_to_window mission_window
colours=$(convert "$work/mission_window.png" -crop "960x600+0+60" +repage -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "no mission in the window after fullscreen ($colours colours)"
echo "mission: fullscreen 1024x768 and moving ($moved pixels in 0.5 s), back in the 960x720 window"
press r              # R leaves the campaign: the main menu, cursor on "Einzelspieler"
sleep 0.5

press Down
press Down
press Return
wait_game
[ "$status" = 0 ] || fail "after \"Ende\": $status"

# A work area that leaves 700 lines (a panel) and a window manager that does
# not say how big its title bar is: 3x no longer fits, the window is 2x.
# Fullscreen is still 3x on the whole display, and the window comes back 2x.
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA 0,0,1024,700
start_game "$game_dir"
expect_windows 640x480 "with a 1024x700 work area"
toggle_f11
expect_windows 1024x768 "F11 from the 2x window"
toggle_f11
expect_windows 640x480 "back from fullscreen"
stop_game
echo "work area 1024x700: window 640x480, fullscreen 1024x768 and back"
echo "PASS"
