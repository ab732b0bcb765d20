#!/usr/bin/env bash
# The duel against the computer in the real window under Xvfb, recorded:
# --opponent computer, "Mehrspieler", "Level 1", "Normal"; the first player,
# driven with xdotool, flies a little and fires with L while the computer
# plays the second player; the match goes to its winner screen and back to
# the main menu, "Ende" leaves with status 0, and the recording says who won
# five fights and that the computer (mittel) played. The recording then
# replays exactly with --fast, whatever veltrano.cfg's [duel] says meanwhile.
# Usage: desktop_opponent.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"

start_xvfb
cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
[ -f "$game_dir/patches.dat" ] && cp "$game_dir/patches.dat" "$work/"
start_in "$work" ./veltrano --opponent computer --record "$work/match.vrp"

boot_to_main_menu
start_duel 1      # "Normal"
sleep 1
# The first player: right for a moment, then fire with L now and then. L
# presses nothing in the main menu, so the taps can go on until it is back.
hold 0.6 Right
back=""
for _ in $(seq 120); do
    tap l
    sleep 0.4
    tap l
    sleep 0.4
    shot now
    if [ "$(main_colour now 0 0 960 720)" = "$(main_colour menu 0 0 960 720)" ]; then
        back=yes
        break
    fi
done
[ -n "$back" ] || fail "the match did not come back to the main menu"
sleep 0.5
press Down
press Down
press Return
leave_seconds=10
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\": $status"; }
summary=$(grep '^recorded ' "$work/out.log")
echo "$summary"
# A match to five wins: the winner's picture came before the main menu.
case "$summary" in
    *" wins 5:"[0-4]" "* | *" wins "[0-5]":5 "*) ;;
    *) fail "no match to five wins in the recording: $summary" ;;
esac
# The recording's end keeps who played the second player: the computer at mittel.
"$game_dir/veltrano" --replay-info "$work/match.vrp" | grep -qx 'second player: the computer (mittel)' ||
    fail "the recording does not say that the computer (mittel) played: $("$game_dir/veltrano" --replay-info "$work/match.vrp")"

# Another opponent in the settings file changes nothing of the replay.
printf '[duel]\nopponent = computer:leicht\n' >"$work/veltrano.cfg"
replay=$(cd "$work" && ./veltrano --replay match.vrp --fast 2>&1)
replay_status=$?
echo "$replay"
[ "$replay_status" = 0 ] || fail "the replay ended with status $replay_status"
case "$replay" in
    *"matches the recording"*) ;;
    *) fail "the replay does not match the recording" ;;
esac
echo "PASS"
