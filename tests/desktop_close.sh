#!/usr/bin/env bash
# The window's close button leaves the game as "Ende" does: at once, in order,
# with status 0 — once on the loading screen and once in the main menu.
# Usage: desktop_close.sh <game folder> <x11_close tool>
set -u
game_dir=$(cd "$1" && pwd)
close_tool=$2
. "$(dirname "$0")/desktop_lib.sh"

start_xvfb

# On the loading screen, in its first long pause: "Lade Spiel-Engine ..."
# (blue, screen row 5) stands there alone for 2 s.
engine_line_shown() { shot engine; [ "$(count_colour engine 'rgb(0,0,170)' 15 15 900 24)" -gt 100 ]; }
start_game "$game_dir"
see 60 "no \"Lade Spiel-Engine ...\" on the loading screen" engine_line_shown
"$close_tool" Veltrano || fail "could not ask the window to close"
wait_game
[ "$status" = 0 ] || fail "closed on the loading screen: $status"
grep -q "^  Video Mode (320/240)$" "$work/log.txt" || fail "log.txt: $(cat "$work/log.txt")"
echo "loading screen: left with status 0"

# In the main menu.
start_game "$game_dir"
to_main_menu
"$close_tool" Veltrano || fail "could not ask the window to close"
wait_game
[ "$status" = 0 ] || fail "closed in the main menu: $status"
complete_log "$work/log.txt" || fail "log.txt: $(cat "$work/log.txt")"
echo "main menu: left with status 0"
echo "PASS"
