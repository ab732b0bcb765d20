#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   ./run.sh play   installs what is missing, builds, starts the game
#   ./run.sh test   installs what is missing, builds, runs every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config liballegro4-dev libx11-dev libgtest-dev libbenchmark-dev
          libasound2-dev libpng-dev clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick
          freepats sox desktop-file-utils)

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
# The desktop tests mostly wait for the game's pauses, each with a display of
# its own: several run on every core.
desktop_jobs=$((jobs * 4))

# Builds that run beside the desktop tests run at the lowest priority (nice 19):
# they take only the processor time the games leave.
niceness=0
configure() { # dir, extra cmake arguments...
    local dir=$1; shift
    nice -n "$niceness" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
build() { # dir, extra cmake arguments...
    configure "$@" && nice -n "$niceness" cmake --build "$1" -j "$jobs"
}
build_targets() { # dir, targets...
    local dir=$1; shift
    nice -n "$niceness" cmake --build "$dir" -j "$jobs" --target "$@"
}
tests_in() { # dir, ctest arguments...
    local dir=$1; shift
    (cd "$dir" && ctest --output-on-failure "$@")
}

# Each stage's time, listed at the end (also when a stage fails).
stages=()
current=""
stage() { # name, command...
    current=$1; shift
    local started=$SECONDS
    echo "=== $current"
    "$@"
    stages+=("$(printf '%-44s %4d s' "$current" $((SECONDS - started)))")
    current=""
}

# One stage can run in the background while others go on; its output is
# shown when it is waited for.
background_stage() { # name, command...
    background_name=$1; shift
    background_started=$SECONDS
    background_log=$(mktemp)
    echo "=== $background_name (in the background)"
    # Its own process group, so that a failure elsewhere ends it with all its games.
    set -m
    (trap - EXIT INT TERM; "$@") >"$background_log" 2>&1 &
    background_pid=$!
    set +m
}
wait_background() {
    local status=0
    wait "$background_pid" || status=$?
    background_pid=""
    echo "=== $background_name"
    cat "$background_log"
    rm -f "$background_log"
    stages+=("$(printf '%-44s %4d s' "$background_name (beside the above)" $((SECONDS - background_started)))")
    if [ "$status" != 0 ]; then
        current=$background_name
        return "$status"
    fi
}
background_pid=""

finish() {
    # Only the script itself, not a subshell that inherited the trap.
    [ "$BASHPID" = "$$" ] || return 0
    set +e
    if [ -n "$background_pid" ]; then
        kill -- "-$background_pid" 2>/dev/null
        wait "$background_pid" 2>/dev/null
    fi
    echo "=== time per stage (load average at the end: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null))"
    printf '%s\n' "${stages[@]}"
    [ -z "$current" ] || echo "$current: FAILED"
    echo "total: $((SECONDS - suite_started)) s"
}

case "${1:-}" in
play)
    install_missing
    build build
    cd build/game && exec ./veltrano
    ;;
test)
    suite_started=$SECONDS
    trap finish EXIT
    # Ended from outside: the background stage goes with it.
    trap 'exit 130' INT
    trap 'exit 143' TERM
    stage "packages" install_missing
    stage "build" build build -DVELTRANO_BENCHMARKS=ON
    stage "headless tests" tests_in build -j "$jobs" -L headless

    # The real game under Xvfb, several at once, each on a display of its own.
    # They mostly wait for the game's pauses: the builds below go on meanwhile
    # at the lowest priority.
    background_stage "desktop tests" tests_in build -j "$desktop_jobs" -L desktop
    niceness=19
    # The game's tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer,
    # on the game files build/ made: every headless test, and the desktop runs that
    # play the game itself with Allegro's timer, input and sound threads going
    # (start-up and menus, a mission, the duel with its energy tick, a signal in a mission,
    # the menus and a mission played on the stand-in gamepad).
    stage "build with ASan+UBSan" build build-sanitize -DVELTRANO_SANITIZE=ON -DVELTRANO_GAME_FILES="$PWD/build/game"
    # The executable alone with ThreadSanitizer; it plays on the game files of build/.
    stage "build with TSan" eval 'configure build-tsan -DVELTRANO_TSAN=ON -DVELTRANO_TESTS=OFF &&
        build_targets build-tsan veltrano'
    # The slot-file and datafile readers under libFuzzer.
    stage "build for fuzzing" eval 'configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON &&
        build_targets build-fuzz fuzz_slot_readers fuzz_datafile'
    niceness=0
    wait_background

    stage "headless tests, ASan+UBSan" tests_in build-sanitize -j "$jobs" -L headless
    # Both fuzz targets at once, each for a bounded time.
    stage "fuzzing" tests_in build-fuzz -j "$jobs" -L fuzz
    # The sanitizer build's desktop runs, several at once.
    stage "desktop tests, ASan+UBSan" tests_in build-sanitize -j "$desktop_jobs" -L desktop \
        -R 'boot_title_menu_and_ende|campaign_new_game_mission_and_r|duel_techno_shield_and_laser|sigterm_on_the_mission|pad_menus_mission_and_ende'
    # A "Techno" duel in the real window with the executable built with
    # ThreadSanitizer: the energy tick runs on the timer thread while the fight
    # reads and writes the energies, the shield goes on, the laser fires.
    stage "desktop duel, TSan" tests/desktop_duel_weapons.sh build/game build/tests/x11_colour_watch build-tsan/game/veltrano
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
