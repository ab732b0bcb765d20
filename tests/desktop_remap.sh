#!/usr/bin/env bash
# The handheld's B moved in veltrano.cfg, in the real window under Xvfb:
#   keys: [keys] b = K, and a line that is no setting. The game says so in one
#         warning and starts; K passes the loading screen and the title and
#         confirms in the main menu, Space no longer does anything there.
#   pad:  [gamepad] b = 6 with the stand-in gamepad: the pad's button 6 is B,
#         its button 1 (B by default) no longer is.
# Either way X still goes back, "Ende" leaves with status 0, and the player's
# file is left exactly as it was. The warning is in log.txt too, for a player
# who started the game from the desktop's menu.
# Usage: desktop_remap.sh <game folder> <keys|pad> [stand-in pad library]
set -u
game_dir=$(cd "$1" && pwd)
mode=$2
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_pad_lib.sh"

case $mode in
keys)
    printf '# my keys\n[keys]\nb = K\nthis line is no setting\nx = S, Escape\n' >"$work/veltrano.cfg"
    new_b() { press k; }
    old_b() { press space; }
    back() { press Escape; }
    down() { press Down; }
    ;;
pad)
    printf '[gamepad]\n# B on the button on the back\nb = 6\n' >"$work/veltrano.cfg"
    new_b() { pad_press 6; }
    old_b() { pad_press 1; }
    back() { pad_press 0; }
    down() { pad_stick down; }
    ;;
*) fail "no mode $mode" ;;
esac
cp "$work/veltrano.cfg" "$work/player.cfg"

# differ <a> <b>: how many pixels of the two screenshots differ.
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }

start_xvfb
if [ "$mode" = pad ]; then
    start_game_with_pad "$game_dir" "$3"
else
    start_game "$game_dir"
fi

# The loading screen waits for a button: the old B is none now, the new one is.
see 120 "no start prompt" start_prompt_shown
shot loading
old_b
sleep 0.5
shot loading_old_b
[ "$(differ loading loading_old_b)" = 0 ] || fail "the old B ended the loading screen"
new_b
see 60 "the new B did not end the loading screen" start_prompt_passed
echo "loading screen: the old B does nothing, the new B goes on"

see 60 "no title" title_shown
new_b                # leaves the title
see 60 "the new B did not leave the title" main_menu_shown
cp "$work/main_menu.png" "$work/menu.png"
old_b
sleep 0.8
shot menu_old_b
[ "$(differ menu menu_old_b)" = 0 ] || fail "the old B confirmed in the main menu"
new_b
slots_shown() { shot slots; [ "$(differ menu slots)" -gt 10000 ]; }
see 60 "the new B did not open \"Einzelspieler\"" slots_shown
back
see 60 "X did not lead back to the main menu" main_menu_shown
cp "$work/main_menu.png" "$work/menu_again.png"
[ "$(differ menu menu_again)" = 0 ] || fail "X did not lead back to the main menu as it was"
echo "main menu: the old B does nothing, the new B opens the slots, X comes back"

down
see 30 "the cursor did not go down to \"Mehrspieler\"" main_menu_shown 2
down
see 30 "the cursor did not go down to \"Ende\"" main_menu_shown 3
new_b                # "Ende"
wait_game
[ "$status" = 0 ] || fail "after \"Ende\": $status"
cmp -s "$work/veltrano.cfg" "$work/player.cfg" || fail "the player's file was rewritten: $(diff "$work/player.cfg" "$work/veltrano.cfg")"

warnings=$(grep -c '^veltrano: veltrano.cfg:' "$work/out.log")
if [ "$mode" = keys ]; then
    [ "$warnings" = 1 ] || fail "$warnings warnings: $(cat "$work/out.log")"
    grep -q '^veltrano: veltrano.cfg:4: not a "name = value" line' "$work/out.log" ||
        fail "the warning does not name line 4: $(cat "$work/out.log")"
    grep -qxF "$(grep '^veltrano: veltrano.cfg:4:' "$work/out.log")" "$work/log.txt" ||
        fail "the warning is not in log.txt: $(cat "$work/log.txt")"
else
    [ "$warnings" = 0 ] || fail "warnings about a good file: $(cat "$work/out.log")"
fi
others=$(grep -v '^veltrano: ' "$work/out.log")
[ -z "$others" ] || fail "more than the game's own lines: $others"
echo "PASS"
