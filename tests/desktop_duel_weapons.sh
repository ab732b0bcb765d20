#!/usr/bin/env bash
# The duel's weapons in the real window under Xvfb: a "Techno" duel on
# "Level 1", the energy charged by the timer thread for 18 seconds; then Delete
# switches the first ship to its shielded sprite and Right Shift fires a
# visible beam, while the second player uses 1 and 2. Run with an executable
# built with ThreadSanitizer it fails on any report of it.
# Usage: desktop_duel_weapons.sh <game folder> <x11_colour_watch> [executable]
set -u
game_dir=$(cd "$1" && pwd)
colour_watch=$(realpath "$2")
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"

# Reports of ThreadSanitizer go to the game's output; the run and its exit status go on as without one.
export TSAN_OPTIONS="halt_on_error=0 exitcode=0 second_deadlock_stack=1"
tsan_reports() { grep -c "WARNING: ThreadSanitizer" "$work/out.log"; }

start_xvfb
start_game "$game_dir" "${3:-}"
boot_to_main_menu
start_duel 2      # "Techno"

# The first ship down the open left side a little, then facing right: its beam
# will cross open space towards the wall at x 80.
hold 0.7 Down
tap Right
sleep 0.3

# Both weapons charge one unit a second from 0 to 16.
see 90 "the weapons' bars are not charged" weapons_charged
before=$(colour_count "$work/charge.png" "$FIRST_SHIELD")
[ "$before" = 0 ] || fail "the first ship is shielded before Delete ($before pixels)"

# The shield stays on once raised, so the key can be held as long as any press.
press Delete
first_shielded() { shot shielded; shielded=$(colour_count "$work/shielded.png" "$FIRST_SHIELD"); [ "$shielded" -ge 9 ]; }
see 20 "Delete did not switch the first ship to its shielded sprite" first_shielded
echo "shielded sprite: $shielded pixels of its own colour"

# The beam is on screen for 100 ms: watch the screen meanwhile, from a moment
# before the key to well after it (a busy machine is slow to start the
# watcher and to show the beam).
"$colour_watch" "$BEAM" 4000 >"$work/beam.txt" &
watcher=$!
sleep 0.5
# Right Shift by its key code: the name would press the left Shift as well.
xdotool keydown 62; sleep 0.3; xdotool keyup 62
wait $watcher
best=$(cat "$work/beam.txt")
echo "beam: $best pixels of its colour at most on screen"
[ "${best:-0}" -ge 60 ] || fail "Right Shift fired no visible beam"

# The second player's shield and laser too, while the tick goes on.
press 1
xdotool keydown 2; sleep 0.3; xdotool keyup 2

leave_duel_and_game
reports=$(tsan_reports)
[ "$reports" = 0 ] || { grep -A30 "WARNING: ThreadSanitizer" "$work/out.log" | head -80; fail "$reports ThreadSanitizer reports"; }
echo "PASS"
