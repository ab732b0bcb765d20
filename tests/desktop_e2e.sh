#!/usr/bin/env bash
# Boots the real game in a real window under Xvfb: checks the loading screen,
# the title, walks the main menu to "Ende" with the arrow keys and checks that
# the game left with status 0.
# Usage: desktop_e2e.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

start_xvfb
start_game "$game_dir"

# The window is the 320x240 screen scaled 3x on a 1024x768 desktop.
[ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 960x720"

# The yellow loading lines stand at rows 20..70 (x3 in the window).
loading_lines_shown() {
    shot loading
    yellow=$(count_colour loading 'rgb(255,255,85)' 15 60 690 150)
    [ "${yellow:-0}" -gt 500 ]
}
see 60 "loading text not shown" loading_lines_shown
echo "loading screen: $yellow yellow pixels"

# "Beliebige Taste zum Starten druecken!" comes after the remaining pauses;
# then the joke lines, a black second, and the title fades in.
see 60 "no start prompt" start_prompt_shown
xdotool keydown space; sleep 0.3; xdotool keyup space
see 60 "space did not pass the start prompt" start_prompt_passed
see 60 "no title at full brightness" title_shown
colours=$(convert "$work/title_now.png" -crop "960x600+$X+$((Y + 60))" +repage -format '%k' info:)
[ "${colours:-0}" -gt 8 ] || fail "title not shown ($colours colours)"
echo "title: $colours colours"

press space          # leave the title; it fades out
see 60 "no main menu after the title" main_menu_shown
cp "$work/main_menu.png" "$work/menu.png"
press Down
press Down
see 30 "the cursor did not go down twice" main_menu_shown 3
cp "$work/main_menu.png" "$work/ende.png"
# The text colour of "Ende" now is the highlight that "Einzelspieler" had at first.
first=$(text_colour menu 330 210 150 45)
ende_before=$(text_colour menu 330 480 150 45)
ende_now=$(text_colour ende 330 480 150 45)
[ -n "$first" ] && [ "$ende_now" = "$first" ] && [ "$ende_before" != "$first" ] ||
    fail "\"Ende\" is not highlighted (highlight $first, Ende before $ende_before, now $ende_now)"
echo "\"Ende\" highlighted in $first"
press Return

wait_game
[ "$status" = 0 ] || fail "after \"Ende\": $status"
complete_log "$work/log.txt" || fail "log.txt: $(cat "$work/log.txt")"
echo "left with status 0"
echo "PASS"
