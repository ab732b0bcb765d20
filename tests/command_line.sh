#!/usr/bin/env bash
# The real program's command line, without a display: --help and --version
# print and leave with 0, anything not understood is one line on stderr and
# exit status 2, and none of them opens a window or writes a file (no log, no
# settings, no saves) in the current folder or the home folder.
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
[ "$(cd "$work/here" && "${emulator[@]}" "$program" --version)" = "veltrano $version" ] || fail "--version does not print 'veltrano $version'"
run 0 "^veltrano $version\$" - --version
run 2 - "'--bogus'" --bogus
run 2 - "'-x'" -x --help
run 2 - "'0'" --scale 0
run 2 - "--scale needs N" --window --scale
run 2 - "'now'" --fullscreen now
# Without a display the game itself cannot start: the options do not hide that.
(cd "$work/here" && env -u DISPLAY HOME="$work/home" "${emulator[@]}" "$program" --window --scale 2) >"$work/out" 2>&1
status=$?
[ "$status" = 1 ] && grep -q "cannot start Allegro" "$work/out" || fail "no display: status $status, $(cat "$work/out")"
echo "PASS"
