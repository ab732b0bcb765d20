#!/usr/bin/env bash
# The display settings in the real window under Xvfb (1024x768, no window
# manager):
#  1. the first start, from another folder, writes veltrano.cfg with every
#     default into the game's folder (nothing into the folder it was started
#     from); F11 switches to fullscreen and writes fullscreen = yes into it,
#     keeping every other line (also one the player added while the game ran);
#  2. the next start opens in fullscreen (1024x768); F11 brings the 960x720
#     window back and writes fullscreen = no;
#  3. --window --scale 2 beat fullscreen = yes in the file: a 640x480 window;
#  4. --fullscreen beats fullscreen = no, and --scale 99999999999 is capped to
#     3 with one line saying so, naming the scale as given (the window it comes
#     back to is 960x720);
#  5. scale = 9 in a file given with --config is capped with one line naming
#     that file and line, on the terminal and in log.txt;
#  6. a FIFO named veltrano.cfg: the game does not wait on it, says so once,
#     plays with the defaults, and F11 leaves it a FIFO, saying once that
#     fullscreen is not kept.
# Usage: desktop_display_settings.sh <game folder>
set -u
game_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

expect_window() { # <width>x<height> what
    wait_until 60 only_window "$1" || fail "$2: the shown windows are '$(shown_sizes)', expected $1"
}
toggle_f11() { xdotool keydown F11; sleep 0.15; xdotool keyup F11; }
# The game as a player starts it from its folder, with these options.
run_game() { start_in "$work" ./veltrano "$@"; }
cfg=$work/veltrano.cfg

start_xvfb
cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"

# 1. No file yet: the defaults are written, and F11 keeps the switch in it.
mkdir "$work/away"
start_in "$work/away" "$work/veltrano"
expect_window 960x720 "first start"
[ -z "$(ls -A "$work/away")" ] || fail "started from another folder, the game wrote $(ls -A "$work/away") there"
[ -f "$cfg" ] || fail "no veltrano.cfg after the first start"
for line in '[display]' 'fullscreen = no' 'scale = auto' '[keys]' 'b = D, Space, Enter' 'laser_1 = Right Shift' \
            '[gamepad]' 'b = 1'; do
    grep -qxF "$line" "$cfg" || fail "the default file lacks '$line'"
done
echo '# the player wrote this while the game ran' >>"$cfg"
cp "$cfg" "$work/before.cfg"
toggle_f11
expect_window 1024x768 "F11"
changes=$(diff "$work/before.cfg" "$cfg" | grep '^[<>]' | tr '\n' '|')
[ "$changes" = "< fullscreen = no|> fullscreen = yes|" ] || fail "F11 changed the file so: $changes"
ls "$work" | grep -q '^veltrano\.cfg\.' && fail "a temporary file stayed behind: $(ls "$work")"
stop_game
echo "first start: the default file; F11 wrote fullscreen = yes and kept every other line"

# 2. The next start opens the way the player left it.
run_game
expect_window 1024x768 "the start after F11"
toggle_f11
expect_window 960x720 "F11 back to the window"
grep -qxF 'fullscreen = no' "$cfg" || fail "F11 back did not write fullscreen = no"
stop_game
echo "second start: fullscreen at once; F11 back to the window, fullscreen = no"

# 3. and 4. Options beat the file, for one run only.
sed -i 's/^fullscreen = no$/fullscreen = yes/' "$cfg"
cp "$cfg" "$work/options.cfg"
run_game --window --scale 2
expect_window 640x480 "--window --scale 2 with fullscreen = yes in the file"
stop_game
sed -i 's/^fullscreen = yes$/fullscreen = no/' "$cfg"
run_game --fullscreen --scale 99999999999
expect_window 1024x768 "--fullscreen with fullscreen = no in the file"
capped=$(grep -c 'times as big' "$work/out.log")
[ "$capped" = 1 ] &&
    grep -qxF 'veltrano: --scale 99999999999 does not fit the desktop: the window is 3 times as big' "$work/out.log" ||
    fail "--scale 99999999999 not capped in one line: $(cat "$work/out.log")"
toggle_f11
expect_window 960x720 "back from --fullscreen, --scale 99999999999 capped to 3"
stop_game
echo "options: --window --scale 2 is 640x480, --fullscreen beats the file, --scale 99999999999 is capped to 3"

# 5. A scale from the file that does not fit names its file and line, in the log too.
sed 's/^scale = auto$/scale = 9/' "$cfg" >"$work/other.cfg"
line=$(grep -n '^scale = ' "$work/other.cfg" | cut -d: -f1)
run_game --config other.cfg
expect_window 960x720 "scale = 9 in the file --config names"
said="veltrano: $work/other.cfg:$line: scale = 9 does not fit the desktop: the window is 3 times as big"
grep -qxF "$said" "$work/out.log" || fail "the capped scale from the file: $(cat "$work/out.log")"
grep -qxF "$said" "$work/log.txt" || fail "the capped scale is not in log.txt: $(cat "$work/log.txt")"
stop_game
echo "scale = 9 in the file --config names: capped to 3, the line names other.cfg:$line, in log.txt too"

# 6. A FIFO in the file's place: the window opens at once with the defaults.
rm "$cfg"
mkfifo "$cfg"
run_game
expect_window 960x720 "veltrano.cfg a FIFO"
grep -qxF 'veltrano: veltrano.cfg: a FIFO, not a regular file; every setting at its default, the file left as it is' \
    "$work/out.log" || fail "the FIFO is not said in one line: $(cat "$work/out.log")"
toggle_f11
expect_window 1024x768 "F11 with veltrano.cfg a FIFO"
toggle_f11
expect_window 960x720 "F11 back with veltrano.cfg a FIFO"
[ -p "$cfg" ] || fail "F11 replaced the FIFO"
[ "$(grep -c 'fullscreen not kept' "$work/out.log")" = 1 ] &&
    grep -qxF 'veltrano: fullscreen not kept: veltrano.cfg: a FIFO, not a regular file' "$work/out.log" ||
    fail "F11 with a FIFO: not one line naming the file once: $(cat "$work/out.log")"
stop_game
echo "a FIFO as veltrano.cfg: not waited on, one line, the defaults, left a FIFO"
echo "PASS"
