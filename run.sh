#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   ./run.sh play   installs what is missing, builds, starts the game
#   ./run.sh test   installs what is missing, builds, runs every test
#   ./run.sh package   installs what is missing, builds, makes build/package/veltrano_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config liballegro4-dev libx11-dev libgtest-dev libbenchmark-dev
          libasound2-dev libpng-dev clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick
          freepats sox desktop-file-utils dpkg-dev appstream lintian)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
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
    # mission, the duel with its energy tick, a signal in a mission).
    build build-sanitize -DVELTRANO_SANITIZE=ON
    (cd build-sanitize && ctest --output-on-failure -j "$jobs" -L headless &&
        ctest --output-on-failure -L desktop \
            -R 'boot_title_menu_and_ende|campaign_new_game_mission_and_r|duel_techno_shield_and_laser|sigterm_on_the_mission')
    # A "Techno" duel in the real window with the executable built with
    # ThreadSanitizer: the energy tick runs on the timer thread while the fight
    # reads and writes the energies, the shield goes on, the laser fires. Only
    # the executable is built there; it plays on the game files of build/.
    configure build-tsan -DVELTRANO_TSAN=ON -DVELTRANO_TESTS=OFF
    cmake --build build-tsan -j "$jobs" --target veltrano
    tests/desktop_duel_weapons.sh build/game build/tests/x11_colour_watch build-tsan/game/veltrano
    # The slot-file readers under libFuzzer for a bounded time.
    configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON
    cmake --build build-fuzz -j "$jobs" --target fuzz_slot_readers fuzz_datafile
    (cd build-fuzz && ctest --output-on-failure -L fuzz)
    ;;
package)
    install_missing
    build build
    packaging/build_deb.sh build build/package
    ;;
*)
    echo "usage: $0 play|test|package" >&2
    exit 2
    ;;
esac
