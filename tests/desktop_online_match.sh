#!/usr/bin/env bash
# A whole online "Techno" match in the real window: two games on one machine,
# each on an Xvfb display of its own, one hosting and one joining on
# 127.0.0.1. Both pass the start prompt and the title to "LEVELS"; the host
# picks "Level 1" and "Techno". Each side holds its own keys for the whole
# match (the host's ship flies right along the top and fires, the joining
# player's flies down the right side and fires): every fight ends the same way
# in a few seconds, the first player wins five and both show the first
# player's winner picture, then "LEVELS" again. X there ends the online duel
# on both with its line ("B or X: main menu", in log.txt too); B leaves it on
# the host, the other waits it out; both reach the main menu, and "Ende"
# leaves both with status 0. Both recorded their runs (--record): each
# recording replays headless (--fast) to the digest its run ended with, and
# the two name the same end state for every fight.
# Usage: desktop_online_match.sh <game folder> <x11_colour_watch>
set -u
game_dir=$(cd "$1" && pwd)
colour_watch=$2
. "$(dirname "$0")/desktop_lib.sh"
. "$(dirname "$0")/desktop_duel_lib.sh"
. "$(dirname "$0")/desktop_online_lib.sh"
started=$SECONDS
step() { echo "$((SECONDS - started)) s: $*"; }

start_side h --host --port "$port" --record match.vrp
start_side j --join "127.0.0.1:$port" --record match.vrp

# The screens of the online duel, in window pixels. The menus' heading in red
# at (110, 5), told apart by its pixels ("LEVELS" 1557, "SPIELMODUS" 2943,
# "ONLINE" 1791, "AUSWAHL" 2241), and the arena's preview beside the items,
# which only "LEVELS" has: elsewhere that part is menu blue.
heading_is() { # picture pixels
    local n
    n=$(count_colour "$1" '#D32020' 300 60 450 60)
    [ "$n" -ge $(($2 - 60)) ] && [ "$n" -le $(($2 + 60)) ]
}
preview_shown() { [ "$(count_colour "$1" '#2828D3' 450 210 480 300)" -lt 2000 ]; }
levels_shown() { shot levels; heading_is levels 1557 && preview_shown levels; }
modes_shown() { shot modes; heading_is modes 2943; }
# "SPIELMODUS" with the cursor on its third line, "Techno" (100, 110).
techno_chosen() { modes_shown && [ "$(text_colour modes 300 390 180 30)" = "$MENU_HIGHLIGHT" ]; }
# The line that ends the online duel.
line_shown() { shot line; heading_is line 1791; }

# A failure shows what each game said about the online duel.
fail() {
    echo "FAIL: $*"
    local s
    for s in h j; do
        grep -h "online duel" "$top/$s/log.txt" 2>/dev/null | sed "s/^/$(name $s)'s log: /"
    done
    exit 1
}

for s in h j; do
    side $s
    see 120 "$(name $s): no start prompt" start_prompt_shown
    press space
    see 60 "$(name $s): the start prompt did not pass" start_prompt_passed
    see 60 "$(name $s): no title" title_shown
    press space
done
for s in h j; do
    side $s
    see 60 "$(name $s): no \"LEVELS\" after the title (connected?)" levels_shown
done
step "both on \"LEVELS\""

side h
press space   # "Level 1"
see 30 "host: no \"SPIELMODUS\" after \"Level 1\"" modes_shown
# A press the menu missed (a busy machine) is pressed again, only while the
# picture still shows the cursor where it was.
for _ in 1 2; do
    shot modes_before
    press Down
    wait_until 10 window_differs modes_before || {
        press Down
        see 30 "host: the cursor did not go down in \"SPIELMODUS\"" window_differs modes_before
    }
done
see 10 "host: the cursor is not on \"Techno\"" techno_chosen
side j
see 30 "join: the host's cursor is not on \"Techno\" on this side too" techno_chosen
side h
# The fight starts at once: Return only tapped, once more if the menu missed it.
tap Return
wait_until 30 duel_shown || { tap Return; see 60 "host: no fight after Return on \"Techno\"" duel_shown; }
side j
see 30 "join: no fight on the screen" duel_shown
step "the first fight on both screens"

# "Techno": defence 50 on both panels, a health bar of 10 pixels (30 in the
# window; "Sudden Death" gives 4).
HEALTH_BAR='#B2F365'
for s in h j; do
    side $s
    for panel in "60 120" "825 570"; do
        # shellcheck disable=SC2086
        bar=$(colour_box "$HEALTH_BAR" "$work/duel.png" $panel 60 12)
        [ "${bar%% *}" = 30 ] || fail "$(name $s): the health bar at $panel is '$bar' (not \"Techno\"?)"
    done
done

# Both sides press their keys at once and hold them for the whole match: the
# host's ship right along the top, the other down the right side, both
# firing (L). Every fight after the first starts with them held.
hold_keys() { # keydown|keyup
    (side h; xdotool "$1" Right l) &
    local first=$!
    (side j; xdotool "$1" Down l) &
    wait "$first" $!
}
hold_keys keydown

# The match to its end: the first player's winner picture on both screens.
# It stays there while the keys are held (the menu after it waits for them to
# be let go), so a slow screenshot cannot miss it. The tally after each fight
# (5328 window pixels of the first player's token colour a fight won) stands
# only 1 s, on both screens at once: a watcher per display grabs its screen
# every 50 ms and notes, a second at a time, the most token pixels of any
# grab.
WINNER_1='#081041'
TOKEN_1='#345DBE'
for s in h j; do
    (side $s
     for _ in $(seq 150); do
         [ -e "$top/match_over" ] && break
         "$colour_watch" "$TOKEN_1" 1000 50 >>"$work/tokens" || break
     done) &
    eval "${s}_watch=\$!"
done
# Sets winner: pixels of the winner picture's colour.
look() {
    shot match
    winner=$(convert "$work/match.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -format %c histogram:info: |
        grep -i "$WINNER_1" | awk '{ print $1 + 0 }')
}
h_winner=0 j_winner=0
end=$((SECONDS + 90))
while [ $((h_winner + j_winner)) -lt 2 ]; do
    [ "$SECONDS" -lt "$end" ] || { hold_keys keyup; fail "no winner picture on both after 90 s of the match (host $h_winner, join $j_winner)"; }
    for s in h j; do
        side $s
        eval "[ \$${s}_winner = 1 ]" && continue
        look
        if [ "${winner:-0}" -gt 100000 ]; then
            eval "${s}_winner=1"
            step "$(name $s): the first player's winner picture"
        fi
    done
done
hold_keys keyup
touch "$top/match_over"
wait "$h_watch" "$j_watch"
# The tallies a side saw, in order, each once: the counts that are whole
# tokens (within 300 pixels; the fights show a few hundred pixels of that
# colour, the winner picture 2736).
tallies() {
    awk '{ n = int(($1 + 300) / 5328); if (n > 0 && ($1 + 300) % 5328 < 600 && n != last) { printf "%d ", n; last = n } }' \
        "$top/$1/tokens"
}
h_tallies=$(tallies h) j_tallies=$(tallies j)
echo "the first player's tallies seen: host ${h_tallies:-none}, join ${j_tallies:-none}"
# Each fight the first player's: the tally counts up to five, one token a
# fight (a tally a busy machine let pass unseen may be missing from the row).
for s in h j; do
    eval "seen=\$${s}_tallies"
    echo "$seen" | awk '{ if (NF < 2 || $NF != 5) exit 1; for (i = 2; i <= NF; i++) if ($i <= $(i - 1)) exit 1 }' ||
        fail "$(name $s): the first player's tallies seen were '${seen}', not counting up to 5"
done
for s in h j; do
    side $s
    see 20 "$(name $s): not back on \"LEVELS\" after the winner picture" levels_shown
done
step "both back on \"LEVELS\""

# X (Escape) on "LEVELS" ends the online duel on both sides with one line.
side h
press Escape
for s in h j; do
    side $s
    see 20 "$(name $s): no line after X on \"LEVELS\"" line_shown
done
step "the line on both"
ended='online duel: the online duel ended with X on "LEVELS"'
for s in h j; do
    grep -qF "$ended" "$top/$s/log.txt" || fail "$(name $s): log.txt lacks '$ended'"
done
# B on the host; the other side's line goes after its seconds.
side h
press space
for s in h j; do
    side $s
    see 30 "$(name $s): no main menu after the line" main_menu_shown
done
step "both in the main menu"
leave_seconds=10
for s in h j; do
    side $s
    choose_ende
    [ "$status" = 0 ] || fail "$(name $s): \"Ende\" left with $status"
    eval "${s}_pid=''"
done
step "both left with status 0"
# No other line of the online duel (a difference of the states, a silence).
for s in h j; do
    lines=$(grep -c "online duel" "$top/$s/log.txt")
    [ "$lines" = 1 ] || { grep "online duel" "$top/$s/log.txt"; fail "$(name $s): $lines lines of the online duel in log.txt"; }
done
# Each side's recording replays as recorded; both hold the same fights.
for s in h j; do
    side $s
    replays_as_recorded match.vrp
    (cd "$work" && ./veltrano --replay-info match.vrp) >"$work/info.txt" || fail "$(name $s): --replay-info failed"
    grep '^online:' "$work/info.txt"
done
grep -q '^online:  hosted, [5-9] fights, ended: the online duel ended with X on "LEVELS"' "$top/h/info.txt" ||
    fail "host: the recording does not hold the match"
grep -q '^online:  joined, ' "$top/j/info.txt" || fail "join: the recording does not say it joined"
[ "$(grep '^fight ' "$top/h/info.txt")" = "$(grep '^fight ' "$top/j/info.txt")" ] ||
    fail "the two recordings name other end states of the fights"
step "both recordings replay as recorded, with the same fights"
echo "PASS"
