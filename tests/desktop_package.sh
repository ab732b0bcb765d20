#!/usr/bin/env bash
# The Debian package end to end: made with cpack from the build's game files,
# installed with dpkg -i, the installed game started with its menu entry's
# command under Xvfb with a scratch HOME and played to "Ende", removed with
# dpkg -r; afterwards nothing of the package is left, only the player's own
# files.
# The package never touches this machine's system: the script runs in a mount
# namespace of its own (unshare -m), where an overlay of / is the root that
# dpkg installs into and the game runs in (chroot); everything written there
# lands in the scratch folder, and the overlay goes with the namespace when
# the script ends, however it ends (a run killed midway leaves nothing
# installed). Needs root and overlayfs; exits 77 (skipped) without them.
# Usage: desktop_package.sh <build folder>
set -u
if [ -z "${VELTRANO_PRIVATE_MOUNTS:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "SKIP: a private root needs root"; exit 77; }
    unshare --mount true 2>/dev/null || { echo "SKIP: no mount namespace of its own (unshare -m)"; exit 77; }
    VELTRANO_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$(dirname "$0")/desktop_lib.sh"

# The private root: / below, the scratch folder's upper/ taking every write.
# The scratch folder and the X server's sockets are seen in it at their own
# paths, and /proc, /dev and /sys as in the machine.
root=$work/root
mkdir -p "$work/upper" "$work/overlay-work" "$root"
# The overlay is taken down before the scratch folder is removed: through the
# folders bound into it the removal would reach the machine's own.
trap 'stop_game; stop_xvfb; umount -R "$root" 2>/dev/null || umount -R -l "$root" 2>/dev/null;
      [ -n "${KEEP:-}" ] || rm -rf --one-file-system "$work"' EXIT
mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$root" 2>"$work/mount.log" ||
    { cat "$work/mount.log"; echo "SKIP: no overlay of / here"; exit 77; }
for folder in /proc /dev /sys; do
    mount --rbind "$folder" "$root$folder" || fail "cannot bind $folder into the private root"
done
mkdir -p "$root$work" /tmp/.X11-unix "$root/tmp/.X11-unix"
mount --bind "$work" "$root$work" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" ||
    fail "cannot bind the scratch folder and the X sockets into the private root"
in_root() { chroot "$root" "$@"; }

# A veltrano installed on the machine is no concern of the test: the private
# root forgets it first.
if in_root dpkg-query -W -f='${db:Status-Status}' veltrano 2>/dev/null | grep -qv '^not-installed$'; then
    in_root dpkg --purge veltrano >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "cannot remove the machine's veltrano from the private root"; }
    echo "the machine's own veltrano removed from the private root"
fi

deb=$("$source_dir/packaging/build_deb.sh" "$build_dir" "$build_dir/package") || fail "the package was not made"
case "$deb" in */veltrano_*_"$(dpkg --print-architecture)".deb) ;; *) fail "package named $deb" ;; esac
echo "made $(basename "$deb")"

cp "$deb" "$work/"
in_root dpkg -i "$work/$(basename "$deb")" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i failed"; }
files=$(in_root dpkg -L veltrano)
for file in /usr/games/veltrano /usr/share/games/veltrano/veltrano.dat /usr/share/games/veltrano/tbild.pcx \
            /usr/share/applications/veltrano.desktop /usr/share/icons/hicolor/48x48/apps/veltrano.png; do
    [ -f "$root$file" ] || fail "not installed: $file"
    printf '%s\n' "$files" | grep -qx "$file" || fail "$file is not the package's"
done
metainfo=$(printf '%s\n' "$files" | grep '^/usr/share/metainfo/.*\.metainfo\.xml$')
[ -n "$metainfo" ] || fail "no metainfo in /usr/share/metainfo"
in_root appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli refuses $metainfo"; }
grep -q "<release version=\"$(in_root dpkg-query -W -f='${Version}' veltrano)\"" "$root$metainfo" ||
    fail "the metainfo's release is not the package's version"
entry=/usr/share/applications/veltrano.desktop
in_root desktop-file-validate "$entry" || fail "desktop-file-validate refuses the menu entry"
echo "installed: $(printf '%s\n' "$files" | wc -l) paths, metainfo and menu entry valid"

# The menu entry's command as a launcher reads it: one quoted program path.
program=$(sed -n 's/^Exec=//p' "$root$entry" | head -n 1 | sed 's/^"\(.*\)"$/\1/; s/\\\(.\)/\1/g')
[ "$program" = /usr/games/veltrano ] || fail "the menu entry starts $program"

home=$work/home
elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere"
printf 'pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n' >"$home/.asoundrc"
start_xvfb
# The game in the private root, started from a folder of its own.
HOME=$home XDG_DATA_HOME='' start_in "$elsewhere" chroot "$root" sh -c 'cd "$1" && exec "$2"' sh "$elsewhere" "$program"
to_main_menu
choose_ende
[ "$status" = 0 ] || { cat "$work/out.log"; fail "after \"Ende\": $status"; }
saves=$home/.local/share/veltrano
complete_log "$saves/log.txt" || fail "no complete log.txt in $saves"
echo "played to \"Ende\"; the log is in $saves"

in_root dpkg -r veltrano >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r failed"; }
state=$(in_root dpkg-query -W -f='${db:Status-Status}' veltrano 2>/dev/null)
# No configuration files: dpkg forgets the package altogether.
[ -z "$state" ] || [ "$state" = not-installed ] || fail "after dpkg -r the package is $state"
# Every file of the package is gone, and every folder that was its own.
left=$(printf '%s\n' "$files" | while read -r path; do
    if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "$path"; fi
done)
[ -z "$left" ] || fail "left behind: $left"
for folder in /usr/share/games/veltrano /usr/share/doc/veltrano; do
    [ ! -e "$root$folder" ] || fail "left behind: $folder"
done
[ -f "$saves/log.txt" ] || fail "removing the package took the player's files"
[ -z "$(ls -A "$elsewhere")" ] || fail "written into the current folder: $(ls -A "$elsewhere")"
echo "removed: nothing of the package is left; the player's $saves stays"
echo "PASS"
