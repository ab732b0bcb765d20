#!/usr/bin/env bash
# The Debian package end to end: made with cpack from the build's game files,
# installed with dpkg -i, the installed game started with its menu entry's
# command under Xvfb with a scratch HOME and played to "Ende", removed with
# dpkg -r; afterwards nothing of the package is left, only the player's own
# files. Needs root (dpkg); exits 77 (skipped) without it.
# Usage: desktop_package.sh <build folder>
set -u
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/desktop_lib.sh"

[ "$(id -u)" = 0 ] || { echo "SKIP: dpkg -i needs root"; exit 77; }
if dpkg-query -W -f='${db:Status-Status}' veltrano 2>/dev/null | grep -qv '^not-installed$'; then
    fail "a veltrano package is installed on this machine already; remove it first"
fi
installed=""
# A failed run takes away what it installed, first.
trap '[ -z "$installed" ] || dpkg -r veltrano >/dev/null 2>&1; stop_game; kill ${xvfb_pid:-} 2>/dev/null;
      [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

deb=$("$source_dir/packaging/build_deb.sh" "$build_dir" "$build_dir/package") || fail "the package was not made"
case "$deb" in */veltrano_*_"$(dpkg --print-architecture)".deb) ;; *) fail "package named $deb" ;; esac
echo "made $(basename "$deb")"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
installed=yes
files=$(dpkg -L veltrano)
for file in /usr/games/veltrano /usr/share/games/veltrano/veltrano.dat /usr/share/games/veltrano/tbild.pcx \
            /usr/share/applications/veltrano.desktop /usr/share/icons/hicolor/48x48/apps/veltrano.png; do
    [ -f "$file" ] || fail "not installed: $file"
    printf '%s\n' "$files" | grep -qx "$file" || fail "$file is not the package's"
done
metainfo=$(printf '%s\n' "$files" | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
[ -n "$metainfo" ] || fail "no metainfo in /usr/share/metainfo"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli refuses $metainfo"; }
grep -q "<release version=\"$(dpkg-query -W -f='${Version}' veltrano)\"" "$metainfo" ||
    fail "the metainfo's release is not the package's version"
entry=/usr/share/applications/veltrano.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the menu entry"
echo "installed: $(printf '%s\n' "$files" | wc -l) paths, metainfo and menu entry valid"

# The menu entry's command as a launcher reads it: one quoted program path.
program=$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed 's/^"\(.*\)"$/\1/; s/\\\(.\)/\1/g')
[ "$program" = /usr/games/veltrano ] || fail "the menu entry starts $program"

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$home/.asoundrc"
start_xvfb
HOME=$home XDG_DATA_HOME='' start_in "$elsewhere" "$program"
sleep 8
press space          # the loading screen's key
sleep 6
press space          # leave the title
sleep 2.5
press Down
press Down
press Return         # "Ende"
wait_game
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\": $status"; }
saves=$home/.local/share/veltrano
[ "$(wc -l < "$saves/log.txt" 2>/dev/null)" = 10 ] || fail "no complete log.txt in $saves"
echo "played to \"Ende\"; the log is in $saves"

dpkg -r veltrano >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
installed=""
state=$(dpkg-query -W -f='${db:Status-Status}' veltrano 2>/dev/null)
# No configuration files: dpkg forgets the package altogether.
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after dpkg -r the package is $state"
# Every file of the package is gone, and every folder that was its own.
left=$(printf '%s\n' "$files" | while read -r path; do
    if [ -f "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done)
[ -z "$left" ] || fail "left behind: $left"
for folder in /usr/share/games/veltrano /usr/share/doc/veltrano; do
    [ ! -e "$folder" ] || fail "left behind: $folder"
done
[ -f "$saves/log.txt" ] || fail "removing the package took the player's files"
[ -z "$(ls -A "$elsewhere")" ] || fail "written into the current folder: $(ls -A "$elsewhere")"
echo "removed: nothing of the package is left; the player's $saves stays"
echo "PASS"
