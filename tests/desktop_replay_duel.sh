#!/usr/bin/env bash
# A "Techno" duel recorded in the real window under Xvfb: both ships steered,
# the weapons charged by the energy tick on the timer thread, the shields and
# lasers of both players used, the duel left with B X Y A, then "Ende". The
# recording holds both players' inputs and every tick, and replays headless
# (--fast) to the digest the live run ended with.
# Usage: desktop_replay_duel.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"
# A busy machine (tests run side by side) may take longer than the usual
# five seconds to shut the game down after "Ende".
leave_seconds=15

start_xvfb
cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
start_in "$work" ./veltrano --record duel.vrp
boot_to_main_menu
start_duel 2      # "Techno"

# Both ships move: the first with the arrows, the second with W A S D.
hold 0.7 Down
tap Right
hold 0.5 w
hold 0.4 a
see 90 "the weapons' bars are not charged" weapons_charged
press Delete      # the first player's shield
press 1           # the second player's shield
xdotool keydown 62; sleep 0.3; xdotool keyup 62    # the first player's laser (Right Shift)
xdotool keydown 2; sleep 0.3; xdotool keyup 2      # the second player's laser
hold 0.4 Up
leave_duel_and_game
cat "$work/out.log"

replays_as_recorded duel.vrp
echo "PASS"
