#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   ./run.sh play   installs what is missing, builds, starts the game
#   ./run.sh test   installs what is missing, builds, runs every test
#   ./run.sh package   installs what is missing, builds, makes build/package/veltrano_<version>_<arch>.deb
#   ./run.sh arm64  cross-builds for arm64, runs the headless tests and a soak
#                   under qemu, makes build-arm64/package/veltrano_<version>_arm64.deb
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config liballegro4-dev libx11-dev libgtest-dev libbenchmark-dev
          libasound2-dev libpng-dev clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick
          freepats sox desktop-file-utils mandoc dpkg-dev appstream lintian)

# The arm64 cross build's: the cross compiler and user-mode emulation.
cross_packages=(g++-aarch64-linux-gnu qemu-user)

install_missing() { # package names (default: the packages above)
    local missing=()
    [ $# -gt 0 ] || set -- "${packages[@]}"
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

configure() { # dir, extra cmake arguments...
    local dir=$1; shift
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
build() { # dir, extra cmake arguments...
    configure "$@"
    cmake --build "$1" -j "$jobs"
}

case "${1:-}" in
play)
    install_missing
    build build
    cd build/game && exec ./veltrano
    ;;
test)
    install_missing
    build build -DVELTRANO_BENCHMARKS=ON
    (cd build && ctest --output-on-failure -j "$jobs")
    # The game's tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer:
    # every headless test, and the desktop runs that play the game itself with
    # Allegro's timer, input and sound threads going (start-up and menus, a
    # mission, the duel with its energy tick, a signal in a mission, the menus
    # and a mission played on the stand-in gamepad).
    build build-sanitize -DVELTRANO_SANITIZE=ON
    (cd build-sanitize && ctest --output-on-failure -j "$jobs" -L headless &&
        ctest --output-on-failure -L desktop \
            -R 'boot_title_menu_and_ende|campaign_new_game_mission_and_r|duel_techno_shield_and_laser|sigterm_on_the_mission|pad_menus_mission_and_ende')
    # A "Techno" duel in the real window with the executable built with
    # ThreadSanitizer: the energy tick runs on the timer thread while the fight
    # reads and writes the energies, the shield goes on, the laser fires. Only
    # the executable is built there; it plays on the game files of build/.
    configure build-tsan -DVELTRANO_TSAN=ON -DVELTRANO_TESTS=OFF
    cmake --build build-tsan -j "$jobs" --target veltrano
    tests/desktop_duel_weapons.sh build/game build/tests/x11_colour_watch build-tsan/game/veltrano
    # The slot-file readers, the datafile check and the recording reader under libFuzzer for a bounded time.
    configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON
    cmake --build build-fuzz -j "$jobs" --target fuzz_slot_readers fuzz_datafile fuzz_replay_reader replay_seeds
    (cd build-fuzz && ctest --output-on-failure -L fuzz)
    ;;
package)
    install_missing
    build build
    deb=$(packaging/build_deb.sh build build/package)
    lintian --fail-on error "$deb"
    echo "$deb"
    ;;
arm64)
    # Debian's arm64 libraries are unpacked into build-arm64-deps/ (this
    # machine's own packages stay as they are), GoogleTest is built for arm64
    # from its sources, the asset tools run here in build/; only the game and
    # its tests are cross-built.
    install_missing
    install_missing "${cross_packages[@]}"
    build build
    deps=$PWD/build-arm64-deps
    packaging/arm64_sysroot.sh "$deps"
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DVELTRANO_ARM64_SYSROOT="$deps/root")
    if [ ! -f "$deps/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
        cmake -S /usr/src/googletest -B "$deps/gtest-build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$deps/gtest" >/dev/null
        cmake --build "$deps/gtest-build" -j "$jobs" >/dev/null
        cmake --install "$deps/gtest-build" >/dev/null
    fi
    build build-arm64 "${toolchain[@]}" -DGTest_DIR="$deps/gtest/lib/cmake/GTest" -DVELTRANO_GAME_FILES_FROM="$PWD/build"
    # Every headless test under qemu-aarch64 (the build's test emulator), with
    # longer time limits, emulation being slower; but the watchdog's death
    # test, which runs its own program again: the kernel hands an arm64
    # program to qemu only where binfmt_misc is set up for it. The soak
    # shorter than on this machine.
    (cd build-arm64 && ctest --output-on-failure -j "$jobs" -L headless --timeout 300 \
        -E '^(soak\.short|unit\.headless_watchdog\.a_loop_that_calls_nothing_ends_the_process_with_the_report)$')
    qemu-aarch64 -L "$deps/root" build-arm64/tests/soak --seed 1 --frames 20000
    deb=$(DEB_HOST_ARCH=arm64 packaging/build_deb.sh build build-arm64/package "${toolchain[@]}" \
              -DVELTRANO_TARGET_DPKG="$deps/dpkg")
    lintian --fail-on error "$deb"
    # dpkg-shlibdeps leaves out a library it finds no package for: the arm64
    # package must depend on Allegro like the one for this machine.
    depends=$(dpkg-deb -f "$deb" Depends)
    case "$depends" in *liballegro4.4*libc6*) ;; *) echo "$deb: Depends is '$depends'" >&2; exit 1 ;; esac
    echo "$deb: Depends: $depends"
    ;;
*)
    echo "usage: $0 play|test|package|arm64" >&2
    exit 2
    ;;
esac
