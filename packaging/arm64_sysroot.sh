#!/usr/bin/env bash
# The arm64 libraries the cross build compiles against and runs with under
# qemu, from Debian's arm64 archive, without changing this machine's own
# package set: apt works here on a state folder of its own (arm64 only), picks
# what liballegro4-dev, libasound2-dev, libx11-dev, libpng-dev, libenet-dev and the C++
# runtime need,
# downloads those packages and unpacks them into <folder>/root. <folder>/dpkg
# becomes a package database of them, from which dpkg-shlibdeps reads the
# arm64 package's Depends.
#   packaging/arm64_sysroot.sh <folder>
set -euo pipefail
top=$(mkdir -p "$1" && cd "$1" && pwd)
wanted=(liballegro4-dev libasound2-dev libx11-dev libpng-dev libenet-dev libstdc++6)
# Made once for the libraries wanted now; a folder made for others is made again.
[ -f "$top/done" ] && [ "$(cat "$top/done")" = "${wanted[*]}" ] && exit 0
rm -rf "$top/apt" "$top/root" "$top/dpkg" "$top/debs"
mkdir -p "$top/apt/lists/partial" "$top/apt/cache/archives/partial" "$top/apt/sources" "$top/root" \
         "$top/dpkg/info" "$top/dpkg/updates" "$top/debs"
touch "$top/apt/status"
# This machine's Debian sources, read for arm64.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && cp "$list" "$top/apt/sources/"
done
apt_here=(-o APT::Architecture=arm64 -o APT::Architectures::=arm64
          -o Dir::State::Lists="$top/apt/lists" -o Dir::State::status="$top/apt/status"
          -o Dir::Cache="$top/apt/cache" -o Dir::Etc::SourceList=/dev/null
          -o Dir::Etc::SourceParts="$top/apt/sources" -o Debug::NoLocking=1)
apt-get "${apt_here[@]}" update -qq
packages=$(apt-get "${apt_here[@]}" -s install --no-install-recommends "${wanted[@]}" | awk '/^Inst /{print $2}')
[ -n "$packages" ] || { echo "arm64_sysroot: apt chose no packages" >&2; exit 1; }
# The C library's development files are the cross compiler's own: Debian's
# arm64 ones (pulled in by zlib1g-dev) would point the linker at /lib paths of
# this machine.
packages=$(printf '%s\n' $packages | grep -vx -e libc6-dev -e linux-libc-dev)
(cd "$top/debs" && apt-get "${apt_here[@]}" download $packages >/dev/null)

for deb in "$top"/debs/*.deb; do
    dpkg-deb -x "$deb" "$top/root"
    # The package as installed in the database: its files (as they lie in
    # root/), its control fields, its shlibs and symbols.
    # (dpkg's multiarch naming: "name:arm64" only for Multi-Arch: same.)
    name=$(dpkg-deb -f "$deb" Package)
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] && name=$name:arm64
    dpkg-deb -f "$deb" >>"$top/dpkg/status"
    printf 'Status: install ok installed\n\n' >>"$top/dpkg/status"
    dpkg-deb -c "$deb" | awk '{print $6}' | sed "s|^\.|$top/root|; s|/$||" | grep -v "^$top/root$" \
        >"$top/dpkg/info/$name.list"
    control=$(mktemp -d)
    dpkg-deb -e "$deb" "$control"
    for part in shlibs symbols; do
        [ -f "$control/$part" ] && cp "$control/$part" "$top/dpkg/info/$name.$part"
    done
    rm -rf "$control"
done
echo 1 >"$top/dpkg/info/format"
echo "${wanted[*]}" >"$top/done"
