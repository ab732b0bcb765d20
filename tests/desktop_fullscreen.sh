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
    wait_until 60 only_window "$1" || fail "$2: shown windows are '$(shown_sizes)', expected one of $1"
}
# The picture's 960x720 on the display, from a screenshot of the root window.
picture() { # name left top
    screen_shot "$work/$1-root.png"
    convert "$work/$1-root.png" -crop "960x720+$2+$3" +repage "$work/$1.png"
}
same_picture() { # a b what
    local differ
    differ=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$3: $differ pixels differ"
}
# shows_picture <a> <picture function> <b> [left top]: the display shows picture a again
# (after a switch the window is drawn a moment after it is mapped).
shows_picture() {
    "$2" "$3" "${4:-}" "${5:-}"
    [ "$(compare -metric AE "$work/$1.png" "$work/$3.png" null: 2>&1)" = 0 ]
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
# The title at full brightness (as title_shown), in a picture of picture().
title_full() { # name
    convert "$work/$1.png" -crop "960x600+0+60" +repage -format '%[fx:mean]' info: |
        awk '{ exit !($1 >= 0.2115 && $1 <= 0.2125) }'
}
# The title's picture in the play area, at whatever brightness (the loading
# screen and the black pause have a handful of colours).
title_fading() {
    shot fading
    [ "$(convert "$work/fading.png" -crop "960x600+$X+$((Y + 60))" +repage -format '%k' info:)" -gt 8 ]
}

start_xvfb
start_game "$game_dir"
expect_windows 960x720 "at start"

# The loading screen ends on a key; then the joke lines (2 s), a black
# second, and the title fades in (about 1.9 s): F11 as soon as a picture shows
# it fading in (a picture takes a moment: one a fade rarely escapes).
see 120 "no start prompt" start_prompt_shown
press space
see 60 "space did not pass the start prompt" start_prompt_passed
see 60 "the title did not fade in" title_fading
title_shown && when="on the full title (the fade was over before a picture caught it)" || when="during the fade-in"
toggle_f11
expect_windows 1024x768 "F11 $when"
full_title_in_fullscreen() { fullscreen_picture title_full && title_full title_full; }
see 60 "the title not at full brightness in fullscreen after F11 $when" full_title_in_fullscreen
toggle_f11
back_to_window title_window
see 60 "title, fullscreen and window: not the same picture" shows_picture title_full picture title_window 0 0
colours=$(convert "$work/title_window.png" -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "title not shown after the fade ($colours colours)"
echo "title: F11 $when; $colours colours, the same in both"

press space          # leave the title; it fades out to the main menu
see 60 "no main menu after the title" main_menu_shown
press Down           # the cursor on "Mehrspieler": B would open the arena menu
see 30 "the cursor did not go down to \"Mehrspieler\"" main_menu_shown 2
picture menu 0 0

toggle_f11
expect_windows 1024x768 "F11 in the main menu"
see 60 "main menu, window and fullscreen: not the same picture" shows_picture menu fullscreen_picture menu_full
toggle_f11
back_to_window menu_window
see 60 "main menu, back in the window: not the same picture" shows_picture menu picture menu_window 0 0
echo "F11: fullscreen 1024x768 and back to 960x720, the same menu"

toggle_alt_enter
expect_windows 1024x768 "Alt+Enter in the main menu"
see 60 "main menu after Alt+Enter (Enter must not press B): not the same picture" \
    shows_picture menu fullscreen_picture menu_alt
toggle_alt_enter
back_to_window menu_alt_window
see 60 "main menu, back in the window after Alt+Enter: not the same picture" \
    shows_picture menu picture menu_alt_window 0 0
echo "Alt+Enter: fullscreen and back, the menu unchanged"

# A mission: "Einzelspieler", "Slot 1" (empty: a new game), "Leicht". Play
# goes on under the switches, so the two pictures cannot be the same pixel
# for pixel; fullscreen must show the mission scaled, centred on black and
# moving, and the window must come back with the mission in it.
press Up
see 30 "the cursor did not go up to \"Einzelspieler\"" main_menu_shown 1
press Return
see 60 "no slot menu after \"Einzelspieler\"" window_differs main_menu
shot slots
press Return
see 60 "no new game after \"Slot 1\"" window_differs slots
shot new_game
press Return
see 60 "no mission after \"Leicht\"" window_differs new_game
toggle_f11
expect_windows 1024x768 "F11 in a mission"
fullscreen_picture mission_full_1
mission_moves_in_fullscreen() {
    fullscreen_picture mission_full_2
    moved=$(compare -metric AE "$work/mission_full_1.png" "$work/mission_full_2.png" null: 2>&1)
    [ "${moved%% *}" -gt 1000 ] 2>/dev/null
}
see 60 "the mission does not move in fullscreen" mission_moves_in_fullscreen
colours=$(convert "$work/mission_full_2.png" -crop "960x600+0+60" +repage -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "no mission in fullscreen ($colours colours)"
toggle_alt_enter
back_to_window mission_window
mission_in_window() {
    picture mission_window 0 0
    colours=$(convert "$work/mission_window.png" -crop "960x600+0+60" +repage -format '%k' info:)
    [ "${colours:-0}" -gt 8 ]
}
see 60 "no mission in the window after fullscreen" mission_in_window
echo "mission: fullscreen 1024x768 and moving ($moved pixels), back in the 960x720 window"
leave_mission key r  # R leaves the campaign: the main menu, cursor on "Einzelspieler"
choose_ende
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
