#!/usr/bin/env bash
# The online duel in the real window: two games on one machine, each on an
# Xvfb display of its own, one hosting and one joining on 127.0.0.1. After the
# title both show "LEVELS"; the host's B picks "Level 1" and "Sudden Death" on
# both, and the fight is on both screens. Then the joining game is killed
# mid-fight: the host shows the "waiting for the other player" marker, then
# its line, which goes to log.txt too, then B leads to the main menu, from
# which "Ende" leaves with status 0. The host recorded its run (--record):
# the recording replays headless (--fast) to the digest the live run ended
# with, and holds the online duel and the line it ended with.
# Usage: desktop_online.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"
. "$(dirname "$0")/desktop_online_lib.sh"

start_side h --host --port "$port" --record online.vrp
start_side j --join "127.0.0.1:$port"

# "LEVELS": the arena's preview where the waiting screen is all menu blue.
levels_shown() { shot levels; [ "$(count_colour levels '#2828D3' 450 210 480 300)" -lt 2000 ]; }
for s in h j; do
    side $s
    see 120 "$s: no start prompt" start_prompt_shown
    press space
    see 60 "$s: the start prompt did not pass" start_prompt_passed
    see 60 "$s: no title" title_shown
    press space
done
for s in h j; do
    side $s
    see 60 "$s: no \"LEVELS\" after the title (connected?)" levels_shown
done

side h
press space   # "Level 1"
sleep 0.5
press space   # "Sudden Death"
for s in h j; do
    side $s
    see 30 "$s: no fight on the screen" duel_shown
done

# The joining game killed mid-fight.
kill -9 "$j_pid"
wait "$j_pid" 2>/dev/null
j_pid=""
side h
# The marker's strip below the arena: yellow text from 1 s of silence to 5 s,
# there all the while, not only in the instant it is drawn.
marker_in_shot() { shot "$1"; [ "$(count_colour "$1" '#FFFF55' 0 684 960 36)" -gt 100 ]; }
marker_shown() { marker_in_shot marker && sleep 0.2 && marker_in_shot marker2; }
see 6 "host: no \"waiting for the other player\" marker" marker_shown
said() { grep -q "has not answered for 5 seconds" "$work/out.log" "$work/log.txt" 2>/dev/null; }
see 10 "host: no line after 5 s of silence" said
grep -q "online duel: the other player has not answered for 5 seconds" "$work/log.txt" ||
    fail "host: the line is not in log.txt"
press space
see 15 "host: no main menu after the line" main_menu_shown
press Down
press Down
press space
leave_seconds=10
wait_game
[ "$status" = 0 ] || fail "host: 'Ende' left with $status"
h_pid=""
replays_as_recorded online.vrp
info=$(cd "$work" && ./veltrano --replay-info online.vrp)
echo "$info"
grep -q "^online:  hosted, 0 fights, ended: the other player has not answered for 5 seconds" <<<"$info" ||
    fail "host: the recording does not say how the online duel ended"
echo "PASS"
