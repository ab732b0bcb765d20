# Shared pieces of the desktop duel tests; source it after desktop_lib.sh.

shot() { import -window root "$work/$1.png"; }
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
hold() { # seconds keys...
    local t=$1; shift
    xdotool keydown "$@"; sleep "$t"; xdotool keyup "$@"; sleep 0.3
}
# A short press: enough for the game's poll, short enough that a key the duel
# also reads (Return is B, the second player's "right") barely acts there.
tap() { xdotool keydown "$1"; sleep 0.06; xdotool keyup "$1"; }

# Through the loading screen and the title; leaves the main menu's picture in menu.png.
boot_to_main_menu() {
    sleep 8
    press space
    sleep 6
    press space
    sleep 2.5
    shot menu
}

# From the main menu into a duel on "Level 1" in the mode that many Downs away from "Sudden Death".
start_duel() { # downs
    press Down
    press Return      # "Mehrspieler"
    press Return      # "Level 1"
    local i
    for ((i = 0; i < $1; i++)); do press Down; done
    tap Return
}

# W A S D together (B, X, Y and A) leave the duel; "Ende" then leaves the game with status 0.
leave_duel_and_game() {
    hold 0.5 w a s d
    sleep 1
    shot back
    [ "$(main_colour back 0 0 960 720)" = "$(main_colour menu 0 0 960 720)" ] || fail "not back in the main menu"
    press Down
    press Down
    press Return
    wait_game
    [ "$status" = 0 ] || fail "after \"Ende\": $status"
}
