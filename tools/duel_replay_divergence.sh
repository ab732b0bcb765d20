#!/usr/bin/env bash
# How often a live duel's replay differs from the live run: records RUNS
# "Techno" duels in the real window under Xvfb, both players pressing their
# shield and laser keys at random moments while the energy tick runs on the
# timer thread, and replays each headless (--fast). Prints one line per run
# and the count of replays that differed.
# Usage: tools/duel_replay_divergence.sh <game folder> [runs] [fight seconds]
set -u
game_dir=$(cd "$1" && pwd)
runs=${2:-8}
fight=${3:-40}
tests=$(cd "$(dirname "$0")/../tests" && pwd)
. "$tests/desktop_lib.sh"
. "$tests/desktop_duel_lib.sh"

start_xvfb
cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
keys=(Delete 62 1 2 Up Down Left Right w a s)
differed=0
for run in $(seq "$runs"); do
    rm -f "$work"/slot*.dat
    start_in "$work" ./veltrano --record "duel$run.vrp"
    boot_to_main_menu
    start_duel 2
    start=$(date +%s)
    while [ $(($(date +%s) - start)) -lt "$fight" ]; do
        key=${keys[$((RANDOM % ${#keys[@]}))]}
        xdotool keydown "$key"
        sleep "0.$((RANDOM % 4))$((RANDOM % 10))"
        xdotool keyup "$key"
        sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
    done
    # B X Y A together leave the duel, then "Ende".
    hold 0.5 w a s d
    sleep 1
    press Down
    press Down
    press Return
    wait_game
    if [ "$status" != 0 ]; then
        shot "stuck$run"
        cp "$work/stuck$run.png" "/tmp/duel-replay-stuck$run.png"
        echo "run $run: the game did not leave ($status); screen in /tmp/duel-replay-stuck$run.png"
        stop_game
        continue
    fi
    live=$(grep '^recorded ' "$work/out.log" | sed 's/^recorded [^:]*: //')
    fast=$(cd "$work" && env -u DISPLAY ./veltrano --replay "duel$run.vrp" --fast 2>/dev/null)
    case "$fast" in
    *"matches the recording") verdict=same ;;
    *) verdict=DIFFERS; differed=$((differed + 1)); cp "$work/duel$run.vrp" "/tmp/differing-duel$run.vrp" ;;
    esac
    echo "run $run: $verdict  live: $live"
done
echo "$differed of $runs replays differed from their live duel"
