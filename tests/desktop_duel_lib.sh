# Shared pieces of the desktop duel tests; source it after desktop_lib.sh.

# Colours of the game palette on the screen that no arena uses: palette entry
# 75 on the first ship, 93 on the second, 82 only on the first ship's shielded
# sprites, 123 on the laser beam.
FIRST_SHIP='#1C3896'
SECOND_SHIP='#E34934'
FIRST_SHIELD='#004561'
BEAM='#9A0C75'
# Bounding box "w h x y" (window pixels, relative to the part) of one colour in a part of the window.
colour_box() { # colour picture x y w h
    convert "$2" -crop "$5x$6+$((X + $3))+$((Y + $4))" +repage -fuzz 2% -fill black +opaque "$1" \
        -format '%@' info: | tr 'x+' '  '
}
ship_box() { # name colour x y w h
    colour_box "$2" "$work/$1.png" "$3" "$4" "$5" "$6"
}
# Pixels of one colour in the whole window of a picture file.
colour_count() { # picture colour
    convert "$1" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -fuzz 2% -fill black +opaque "$2" -fill white \
        -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
# The most frequent colour of a part of the window.
main_colour() { # name x y w h
    convert "$work/$1.png" -crop "$4x$5+$((X + $2))+$((Y + $3))" +repage -format %c histogram:info: |
        sort -rn | sed -n 1p | grep -o '#[0-9A-Fa-f]\{6\}'
}
# The duel's charge bars (shield and laser of both players, charged one unit
# a second by the timer thread) turn to their charged picture when full: its
# light cyan, about 100 window pixels a bar, 414 with all four.
CHARGED='#E3FFFF'
weapons_charged() { shot charge; [ "$(colour_count "$work/charge.png" "$CHARGED")" -ge 400 ]; }
hold() { # seconds keys...
    local t=$1; shift
    # One xdotool for both: a busy machine takes a while to start a program.
    xdotool keydown "$@" sleep "$t" keyup "$@"
    sleep 0.3
}
# A short press: enough for the game's poll, short enough that a key the duel
# also reads (Return is B, the second player's "right") barely acts there.
tap() { xdotool keydown "$1" sleep 0.06 keyup "$1"; }

# Through the loading screen and the title; leaves the main menu's picture in menu.png.
boot_to_main_menu() {
    to_main_menu
    cp "$work/main_menu.png" "$work/menu.png"
}

# Both ships on the screen: a fight has begun.
duel_shown() {
    shot duel
    [ "$(colour_count "$work/duel.png" "$FIRST_SHIP")" -ge 9 ] && [ "$(colour_count "$work/duel.png" "$SECOND_SHIP")" -ge 9 ]
}

# From the main menu into a duel on "Level 1" in the mode that many Downs away
# from "Sudden Death"; returns once the fight is on the screen.
start_duel() { # downs
    press Down
    see 30 "the cursor did not go down to \"Mehrspieler\"" main_menu_shown 2
    press Return      # "Mehrspieler"
    see 60 "no arena menu after \"Mehrspieler\"" window_differs main_menu
    shot arenas
    press Return      # "Level 1"
    see 60 "no mode menu after \"Level 1\"" window_differs arenas
    local i
    for ((i = 0; i < $1; i++)); do
        shot modes
        press Down
        see 30 "the cursor did not go down in the mode menu" window_differs modes
    done
    # The fight starts at once, so Return is only tapped; on a busy machine the
    # game can miss a tap, and then the mode menu is still there: once more.
    tap Return
    wait_until 30 duel_shown || { tap Return; see 60 "no duel after Return in the mode menu" duel_shown; }
}

# W A S D together (B, X, Y and A) leave the duel; "Ende" then leaves the game with status 0.
leave_duel_and_game() {
    hold 0.5 w a s d
    see 60 "not back in the main menu after W A S D" main_menu_shown
    choose_ende
    [ "$status" = 0 ] || fail "after \"Ende\": $status"
}
