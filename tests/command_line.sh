#!/usr/bin/env bash
# The real program's command line, without a display: --help and --version
# print and leave with 0, anything not understood is one line on stderr and
# exit status 2, and none of them opens a window or writes a file (no log, no
# settings, no saves) in the current folder or the home folder. --help names
# the game's folder beside the program, not the current one; --print-settings
# prints the settings in effect and writes nothing; a program with no data
# beside it says so and leaves before any window or file; started from
# another folder the game works in its own.
# Usage: command_line.sh <veltrano executable> <project version>
# VELTRANO_EMULATOR: the command that runs a cross-built program here, if any.
set -u
read -r -a emulator <<<"${VELTRANO_EMULATOR:-}"
program=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/here" "$work/home"

# run <expected status> <stdout pattern or -> <stderr pattern or -> <arguments>...
run() {
    local want=$1 out_pattern=$2 err_pattern=$3 status
    shift 3
    (cd "$work/here" && env -u DISPLAY HOME="$work/home" XDG_CONFIG_HOME= XDG_DATA_HOME= "${emulator[@]}" "$program" "$@") \
        >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = "$want" ] || fail "$*: exit status $status, expected $want ($(cat "$work/err"))"
    if [ "$out_pattern" = - ]; then
        [ ! -s "$work/out" ] || fail "$*: printed on stdout: $(cat "$work/out")"
    else
        grep -q -- "$out_pattern" "$work/out" || fail "$*: stdout lacks '$out_pattern': $(cat "$work/out")"
    fi
    if [ "$err_pattern" = - ]; then
        [ ! -s "$work/err" ] || fail "$*: printed on stderr: $(cat "$work/err")"
    else
        [ "$(wc -l <"$work/err")" = 1 ] || fail "$*: not one line on stderr: $(cat "$work/err")"
        grep -q -- "$err_pattern" "$work/err" || fail "$*: stderr lacks '$err_pattern': $(cat "$work/err")"
        grep -q -- "--help" "$work/err" || fail "$*: stderr does not point to --help"
    fi
    written=$(find "$work/here" "$work/home" -mindepth 1)
    [ -z "$written" ] || fail "$*: wrote $written"
    echo "ok: veltrano $* -> $status"
}

run 0 '^Usage: veltrano' - --help
run 0 '^Usage: veltrano' - -h --fullscreen
run 0 "^  settings.*veltrano.cfg\|veltrano.cfg" - --help
# The game's folder is where the program is, wherever it was started from.
game_folder=$(cd "$(dirname "$program")" && pwd)
run 0 "^  $game_folder\$" - --help
run 0 "man veltrano" - --help
awk 'length($0) > 80 { exit 1 }' "$work/out" || fail "--help has lines wider than 80 columns"
[ "$(cd "$work/here" && "${emulator[@]}" "$program" --version)" = "veltrano $version" ] || fail "--version does not print 'veltrano $version'"
run 0 "^veltrano $version\$" - --version
run 2 - "'--bogus'" --bogus
run 2 - "'-x'" -x --help
run 2 - "'0'" --scale 0
run 2 - "--scale needs N" --window --scale
run 2 - "'now'" --fullscreen now
# --print-settings: the file's settings (the options over them) in the file's
# syntax, its warnings on stderr, and no file made or changed.
printf '[keys]\nb = K\n# f\374\n[sound]\nmusic = 3\n' >"$work/given.cfg"
cp "$work/given.cfg" "$work/given.before"
(cd "$work/here" && env -u DISPLAY HOME="$work/home" "${emulator[@]}" "$program" --print-settings \
    --config ../given.cfg --scale 2) >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "--print-settings: status $status ($(cat "$work/err"))"
for line in '[display]' 'scale = 2' 'music = 3' 'effects = 10' 'b = K' 'x = S, Escape, Backspace' '[gamepad]'; do
    grep -qxF "$line" "$work/out" || fail "--print-settings lacks '$line': $(cat "$work/out")"
done
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "given.cfg:3: byte 0xfc is not UTF-8" "$work/err" ||
    fail "--print-settings: the file's warning: $(cat "$work/err")"
cmp -s "$work/given.cfg" "$work/given.before" || fail "--print-settings changed the file"
[ -z "$(find "$work/here" "$work/home" -mindepth 1)" ] || fail "--print-settings wrote $(find "$work/here" "$work/home" -mindepth 1)"
(cd "$work/here" && env -u DISPLAY HOME="$work/home" "${emulator[@]}" "$program" --print-settings \
    --config ../none.cfg) >"$work/out" 2>"$work/err"
[ $? = 0 ] && grep -qxF 'b = D, Space, Enter' "$work/out" && [ ! -e "$work/none.cfg" ] && [ ! -s "$work/err" ] ||
    fail "--print-settings without the file: not the defaults, or the file made ($(cat "$work/err"))"
echo "ok: --print-settings prints the settings in effect and writes nothing"

# A program with no data beside it: one line, status 1, no window asked for
# (no "cannot start Allegro"), no file anywhere.
mkdir "$work/bare"
cp "$program" "$work/bare/veltrano"
(cd "$work/here" && env -u DISPLAY HOME="$work/home" "${emulator[@]}" "$work/bare/veltrano") >"$work/out" 2>&1
status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/out")" = 1 ] && grep -q "no veltrano.dat beside the program" "$work/out" ||
    fail "no data: status $status, $(cat "$work/out")"
written=$(find "$work/here" "$work/home" "$work/bare" -mindepth 1 ! -name veltrano)
[ -z "$written" ] || fail "no data: wrote $written"
echo "ok: no data beside the program: one line, status 1, nothing written"

# Without a display the game itself cannot start: the options do not hide
# that. Started from another folder, its log is in its own folder.
mkdir "$work/game"
cp "$program" "$(dirname "$program")/veltrano.dat" "$work/game/"
(cd "$work/here" && env -u DISPLAY HOME="$work/home" "${emulator[@]}" "$work/game/veltrano" --window --scale 2) >"$work/out" 2>&1
status=$?
[ "$status" = 1 ] && grep -q "cannot start Allegro" "$work/out" || fail "no display: status $status, $(cat "$work/out")"
[ -f "$work/game/log.txt" ] || fail "no display: no log.txt in the game's folder"
[ -z "$(find "$work/here" -mindepth 1)" ] || fail "started from another folder, it wrote $(find "$work/here" -mindepth 1)"
echo "PASS"
