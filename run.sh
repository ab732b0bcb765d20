#!/usr/bin/env bash
# Set-up for a fresh Debian 12 machine.
#   ./run.sh play   installs what is missing, builds, starts the game
#   ./run.sh test   installs what is missing, builds, runs every test (the
#                   sanitizer and arm64 builds run them again: commands of their own)
#   ./run.sh package   installs what is missing, builds, makes build/package/veltrano_<version>_<arch>.deb
#   ./run.sh sanitize  builds the game and its tests with ASan+UBSan and with TSan and
#                   runs them (CI runs it after the test command)
#   ./run.sh arm64  cross-builds for arm64, runs the headless tests and a soak
#                   under qemu, makes build-arm64/package/veltrano_<version>_arm64.deb
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config liballegro4-dev libx11-dev libgtest-dev libbenchmark-dev
          libasound2-dev libpng-dev libenet-dev clang libclang-rt-14-dev xvfb xauth xdotool x11-utils imagemagick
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
# The desktop tests mostly wait for the game's pauses, each with a display of
# its own: several run on every core.
desktop_jobs=$((jobs * 4))

# Builds and tests that run beside the desktop tests run at the lowest
# priority (nice 19): they take only the processor time the games leave.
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
    # Every run schedules its tests as a fresh clone's first run does. Left
    # alone, ctest starts the tests that failed last time and then the longest
    # ones first, all at once beside the fuzz build, where the real-time online
    # games and the killed-save test starve.
    rm -f "$dir/Testing/Temporary/CTestCostData.txt" "$dir/Testing/Temporary/LastTestsFailed.log"
    (cd "$dir" && nice -n "$niceness" ctest --output-on-failure "$@")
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

# Stages can run in the background while others go on; each one's output is
# shown when it is waited for.
declare -A background_pid=() background_started=() background_log=()
background_stage() { # name, command...
    local name=$1; shift
    background_started[$name]=$SECONDS
    background_log[$name]=$(mktemp)
    echo "=== $name (in the background)"
    # Its own process group, so that a failure elsewhere ends it with all its games.
    set -m
    (trap - EXIT INT TERM; renice -n "$niceness" -p "$BASHPID" >/dev/null; "$@") >"${background_log[$name]}" 2>&1 &
    background_pid[$name]=$!
    set +m
}
wait_background() { # name
    local name=$1 status=0
    wait "${background_pid[$name]}" || status=$?
    unset "background_pid[$name]"
    echo "=== $name"
    cat "${background_log[$name]}"
    rm -f "${background_log[$name]}"
    stages+=("$(printf '%-44s %4d s' "$name (beside the others)" $((SECONDS - background_started[$name])))")
    if [ "$status" != 0 ]; then
        current=$name
        return "$status"
    fi
}

finish() {
    # Only the script itself, not a subshell that inherited the trap.
    [ "$BASHPID" = "$$" ] || return 0
    set +e
    local pid
    for pid in "${background_pid[@]}"; do
        kill -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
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
    # The test programs' own files with less optimisation: they compile in
    # half the time, and the game's code keeps the build type's.
    stage "build" build build -DVELTRANO_BENCHMARKS=ON -DVELTRANO_TEST_CODE_FLAGS="-O1 -g1"

    # The real game under Xvfb, several at once, each on a display of its own.
    # They mostly wait for the game's pauses: the other stages go on meanwhile,
    # those that keep the processor busy at the lowest priority (nice 19), so
    # that they take only the time the games leave.
    background_stage "desktop tests" tests_in build -j "$desktop_jobs" -L desktop
    niceness=19
    background_stage "headless tests" tests_in build -j "$jobs" -L headless
    # The slot-file, datafile, recording and input packet readers under libFuzzer, each for
    # a bounded time, side by side.
    niceness=19
    stage "build for fuzzing" eval 'configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON &&
        build_targets build-fuzz fuzz_slot_readers fuzz_datafile fuzz_replay_reader replay_seeds fuzz_input_packet fuzz_finding_canary'
    stage "fuzzing" tests_in build-fuzz -j 4 -L fuzz
    niceness=0
    wait_background "headless tests"
    wait_background "desktop tests"
    ;;
sanitize)
    # The tests again in builds with the sanitizers: a command of its own, as
    # arm64 is, which CI runs after the test command (with it, the test command
    # would not stay inside ten minutes on two cores). The game files, the
    # screen tools and the TSan duel's watcher come from build/ (after
    # ./run.sh test: nothing to do).
    suite_started=$SECONDS
    trap finish EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    stage "packages" install_missing
    stage "build" build build
    niceness=19
    # The game's tests again, built with AddressSanitizer and UndefinedBehaviorSanitizer,
    # on the game files build/ made: the headless tests of what reads outside bytes
    # (slot files, the datafile, settings, the command line, recordings, input packets),
    # of what shares data with a thread (the energy tick, the recorder's timer, the
    # gamepad's record), of the rollback and the online duel's connection and games,
    # the start-up and menus, and the soak (the whole game under random input); and
    # the desktop runs that play the game
    # itself with Allegro's timer, input and sound threads going (start-up and menus,
    # a mission, the duel with its energy tick, a signal in a mission, the menus and a
    # mission played on the stand-in gamepad, an online duel of two games, the
    # display switched with F11 while a thread watches the keys). The rule
    # tables of the campaign, the boss, the shop and the computer opponent, the
    # whole-run records and the asset tools run in build/ only: single-threaded game
    # logic the soak covers here.
    # The game at -O1 with line tables, the test programs' own files at -O0:
    # quicker to build, and the sanitizers' reports still name file and line.
    sanitized=(veltrano unit_tests frontdoor_tests profile_tests killed_save_tests datafile_tests
                     replay_tests net_tests net_link_tests net_game_tests duel_tests gamepad_tests scenario_tests soak x11_colour_watch x11_shot pad_standin)
    stage "build with ASan+UBSan" eval 'configure build-sanitize -DVELTRANO_SANITIZE=ON -DVELTRANO_GAME_FILES_FROM="$PWD/build" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DVELTRANO_TEST_CODE_FLAGS="-O0" &&
        build_targets build-sanitize "${sanitized[@]}"'
    # A test program not built above stands in ctest as a "..._NOT_BUILT" test.
    # The online games apart (below): two game processes with real timers each.
    background_stage "headless tests, ASan+UBSan" tests_in build-sanitize -j "$jobs" -L headless \
        -E '_NOT_BUILT$|^assets\.|^net\.net_(game|link)\.'

    # The executable with ThreadSanitizer, and the online duel's connection and
    # game tests (ENet beside the game's own threads); they play on the game files of build/.
    stage "build with TSan" eval 'configure build-tsan -DVELTRANO_TSAN=ON -DVELTRANO_GAME_FILES_FROM="$PWD/build" &&
        build_targets build-tsan veltrano net_link_tests net_game_tests'
    # The online duel's connections and games wait for the other side within
    # seconds of real time: they run at the normal priority with nothing else
    # going, first under ASan+UBSan, then the short ones (the handshake, the
    # relay, silences, the quit chord) under TSan, where whole matches take
    # minutes.
    wait_background "headless tests, ASan+UBSan"
    niceness=0
    stage "online games, ASan+UBSan" tests_in build-sanitize -j "$jobs" -R '^net\.net_(game|link)\.'
    stage "online games, TSan" tests_in build-tsan -j "$jobs" -R 'net[.]net_(link|game[.](a_silence|the_quit))'

    # The games in the real window: the sanitizer build's desktop runs, several
    # at once, and beside them a "Techno" duel with the executable built with
    # ThreadSanitizer: the energy tick runs on the timer thread while the fight
    # reads and writes the energies, the shield goes on, the laser fires.
    niceness=0
    background_stage "desktop tests, ASan+UBSan" tests_in build-sanitize -j "$desktop_jobs" -L desktop \
        -R 'boot_title_menu_and_ende|campaign_new_game_mission_and_r|duel_techno_shield_and_laser|sigterm_on_the_mission|pad_menus_mission_and_ende|online_duel_host|window_class_pid_and_icon'
    background_stage "desktop duel, TSan" tests/desktop_duel_weapons.sh build/game build/tests/x11_colour_watch \
        build-tsan/game/veltrano

    wait_background "desktop tests, ASan+UBSan"
    wait_background "desktop duel, TSan"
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
    suite_started=$SECONDS
    trap finish EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    deps=$PWD/build-arm64-deps
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DVELTRANO_ARM64_SYSROOT="$deps/root")
    arm64_gtest() {
        [ -f "$deps/gtest/lib/cmake/GTest/GTestConfig.cmake" ] && return
        cmake -S /usr/src/googletest -B "$deps/gtest-build" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$deps/gtest" >/dev/null
        cmake --build "$deps/gtest-build" -j "$jobs" >/dev/null
        cmake --install "$deps/gtest-build" >/dev/null
    }
    arm64_package() {
        local deb depends
        deb=$(DEB_HOST_ARCH=arm64 packaging/build_deb.sh build build-arm64/package "${toolchain[@]}" \
                  -DVELTRANO_TARGET_DPKG="$deps/dpkg")
        lintian --fail-on error "$deb"
        # dpkg-shlibdeps leaves out a library it finds no package for: the arm64
        # package must depend on Allegro like the one for this machine.
        depends=$(dpkg-deb -f "$deb" Depends)
        case "$depends" in *liballegro4.4*libc6*) ;; *) echo "$deb: Depends is '$depends'" >&2; return 1 ;; esac
        echo "$deb: Depends: $depends"
    }
    stage "packages" eval 'install_missing && install_missing "${cross_packages[@]}"'
    # The asset tools and the game files, here (after ./run.sh test: nothing to do).
    stage "build" build build
    stage "arm64 libraries" packaging/arm64_sysroot.sh "$deps"
    stage "GoogleTest for arm64" arm64_gtest
    stage "cross build" build build-arm64 "${toolchain[@]}" -DGTest_DIR="$deps/gtest/lib/cmake/GTest" \
        -DVELTRANO_GAME_FILES_FROM="$PWD/build" -DVELTRANO_TEST_CODE_FLAGS="-O1 -g1"
    # Every headless test under qemu-aarch64 (the build's test emulator), with
    # longer time limits, emulation being slower; but the two death tests
    # that run their own program again (the watchdog's, the pad's shutdown at
    # process exit): the kernel hands an arm64 program to qemu only where
    # binfmt_misc is set up for it. The soak shorter than on this machine.
    stage "headless tests under qemu" tests_in build-arm64 -j "$jobs" -L headless --timeout 300 \
        -E '^(soak\.short|unit\.headless_watchdog\.a_loop_that_calls_nothing_ends_the_process_with_the_report|unit\.gamepad\.shutdown_at_process_exit_finds_it_too)$'
    stage "soak under qemu" qemu-aarch64 -L "$deps/root" build-arm64/tests/soak --seed 1 --frames 20000
    stage "arm64 package" arm64_package
    ;;
*)
    echo "usage: $0 play|test|sanitize|package|arm64" >&2
    exit 2
    ;;
esac
