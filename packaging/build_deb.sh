#!/usr/bin/env bash
# Makes the Debian package veltrano_<version>_<arch>.deb from a native build
# whose game files it takes (the datafile, the title picture, the patches,
# the icons): configures <package build folder> for Debian's layout with
# Debian's compiler flags, builds the program and runs cpack there.
#   packaging/build_deb.sh <native build folder> <package build folder> [cmake arguments...]
# Prints the path of the package made. With a cross toolchain among the cmake
# arguments, set DEB_HOST_ARCH to the target's Debian architecture.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
out=$2
shift 2

# Every hardening flag Debian knows (also immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1" | sed "s|-ffile-prefix-map=[^ ]*|-ffile-prefix-map=$source_dir=.|"; }
cxxflags="$(flags CXXFLAGS) $(flags CPPFLAGS)"
ldflags=$(flags LDFLAGS)

cmake -S "$source_dir" -B "$out" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games -DVELTRANO_DATA_DIR=share/games/veltrano \
    -DVELTRANO_TESTS=OFF -DVELTRANO_GAME_FILES_FROM="$native" "$@" >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
rm -f "$out"/veltrano_*.deb
(cd "$out" && cpack -G DEB >cpack.log 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
ls "$out"/veltrano_*.deb
