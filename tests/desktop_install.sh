#!/usr/bin/env bash
# Installs the game into a scratch prefix with cmake --install and plays the
# installed copy under Xvfb with a scratch HOME, started as its menu entry
# says, from a folder of its own: to the main menu and out with "Ende". The
# log lands in the per-user folder, the settings in the per-user settings
# folder, nothing is written into the prefix or the current folder, and
# without a sound device the game says so in one line.
# Usage: desktop_install.sh <build folder>
set -u
build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/desktop_lib.sh"

prefix="$work/prefix with space"
home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"

cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install failed"; }
for file in bin/veltrano share/veltrano/veltrano.dat share/veltrano/tbild.pcx share/man/man6/veltrano.6 \
            share/applications/veltrano.desktop; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
if [ -f "$build_dir/game/patches.dat" ]; then
    [ -f "$prefix/share/veltrano/patches.dat" ] || fail "not installed: share/veltrano/patches.dat"
fi
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/veltrano.png"
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}x${size} icon"
done
entry="$prefix/share/applications/veltrano.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the menu entry"
grep -qx 'Categories=Game;ArcadeGame;' "$entry" || fail "menu entry is not in the Game category"
echo "installed: program, data, menu entry, icons"

# The menu entry's command, as a launcher reads it: one quoted program path.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
program=$(printf '%s' "$exec_line" | sed 's/^"\(.*\)"$/\1/; s/\\\(.\)/\1/g')
[ "$program" = "$prefix/bin/veltrano" ] || fail "Exec=$exec_line does not name the installed program"
# Its action "Duel against the computer": the same program with the option.
action=$(sed -n '/^\[Desktop Action computer\]$/,$p' "$entry")
grep -qx 'Name=Duel against the computer' <<<"$action" || fail "no action \"Duel against the computer\""
grep -qxF "Exec=$exec_line --opponent computer" <<<"$action" || fail "the action does not start the program with --opponent computer"
grep -qx 'Actions=computer;host;join;' "$entry" || fail "the entry does not list its actions"
# "Host an online duel" and "Join an online duel" (the host [network] join names).
for a in "host:Host an online duel:--host" "join:Join an online duel:--join-saved"; do
    IFS=: read -r id name option <<<"$a"
    action=$(sed -n "/^\[Desktop Action $id\]\$/,/^\$/p" "$entry")
    grep -qx "Name=$name" <<<"$action" || fail "no action \"$name\""
    grep -qxF "Exec=$exec_line $option" <<<"$action" || fail "the action $id does not start the program with $option"
done

# ALSA is pointed at a card that is not there: no sound device on any machine.
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$home/.asoundrc"
snapshot() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort) }
before=$(snapshot)

start_xvfb
HOME=$home XDG_DATA_HOME='' XDG_CONFIG_HOME='' start_in "$elsewhere" "$program"
to_main_menu
choose_ende
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\": $status"; }

saves=$home/.local/share/veltrano
complete_log "$saves/log.txt" || fail "no complete log.txt in $saves"
[ "$(stat -c %a "$saves")" = 700 ] || fail "$saves is not private"
[ -z "$(ls -A "$elsewhere")" ] || fail "written into the current folder: $(ls -A "$elsewhere")"
[ "$(snapshot)" = "$before" ] || fail "the prefix changed: $(diff <(echo "$before") <(snapshot))"
settings=$home/.config/veltrano/veltrano.cfg
grep -qx 'fullscreen = no' "$settings" 2>/dev/null || fail "no default settings in $settings"
[ "$(stat -c %a "$home/.config/veltrano")" = 700 ] || fail "$home/.config/veltrano is not private"
echo "log in $saves, settings in $settings, nothing written into the prefix or the current folder"

# Exactly one line on the terminal, no ALSA complaints.
expected="veltrano: no sound device, playing without sound"
[ "$(cat "$work/out.log")" = "$expected" ] || fail "the game printed: $(cat "$work/out.log")"
echo "terminal: $expected"

# XDG_DATA_HOME and XDG_CONFIG_HOME, when set, are where the per-user folders go.
HOME=$home XDG_DATA_HOME=$work/xdg XDG_CONFIG_HOME=$work/xdg-config start_in "$elsewhere" "$program"
for _ in $(seq 50); do [ -s "$work/xdg/veltrano/log.txt" ] && [ -s "$work/xdg-config/veltrano/veltrano.cfg" ] && break; sleep 0.1; done
stop_game
[ -s "$work/xdg/veltrano/log.txt" ] || fail "no log.txt in \$XDG_DATA_HOME/veltrano"
[ -s "$work/xdg-config/veltrano/veltrano.cfg" ] || fail "no veltrano.cfg in \$XDG_CONFIG_HOME/veltrano"
[ -z "$(ls -A "$elsewhere")" ] || fail "written into the current folder: $(ls -A "$elsewhere")"
echo "with XDG_DATA_HOME and XDG_CONFIG_HOME: log in $work/xdg/veltrano, settings in $work/xdg-config/veltrano"
echo "PASS"
