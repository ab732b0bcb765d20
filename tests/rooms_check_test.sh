#!/usr/bin/env bash
# tools/rooms_check.sh on copies of src/: the copy as it is passes, and each
# copy with one fault planted (an include a room may not make, a circle, a
# room or a table row gone wrong) fails with a line naming that fault.
# Usage: rooms_check_test.sh CHECK SRC
set -uo pipefail
check=$1
src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# The tree as it is.
cp -r "$src" "$scratch/tree"
if ! out=$("$check" "$scratch/tree" 2>&1); then
    echo "FAIL: the untouched tree is refused:"
    echo "$out"
    exit 1
fi

# plant NAME FILE SED-EXPRESSION LINE: runs SED-EXPRESSION on FILE (made first,
# holding one line, when it is none) in a fresh copy; the check must exit 1
# and print LINE among its faults.
plant() {
    local name=$1 file=$2 expression=$3 line=$4
    rm -rf "$scratch/tree"
    cp -r "$src" "$scratch/tree"
    local target=$scratch/tree/$file
    if [ ! -f "$target" ]; then
        mkdir -p "$(dirname "$target")"
        echo '#pragma once' >"$target"
    fi
    cp "$target" "$scratch/before"
    sed -i -e "$expression" "$target"
    if cmp -s "$target" "$scratch/before"; then
        echo "FAIL $name: '$expression' changes nothing in $file"
        failed=1
        return
    fi
    local status=0
    out=$("$check" "$scratch/tree" 2>&1) || status=$?
    if [ "$status" -ne 1 ] || ! grep -qxF -- "$line" <<<"$out"; then
        echo "FAIL $name: the check exited $status, wanted 1 and the line"
        echo "  $line"
        echo "it printed:"
        echo "$out" | sed 's/^/  /'
        failed=1
    else
        echo "ok   $name"
    fi
}

inc() { echo "1i #include \"$1\""; }

# Every kind of room reaching up or sideways.
plant platform-uses-shell     platform/platform.h   "$(inc shell/present.h)" \
      'platform/platform.h includes shell/present.h: platform may use nothing'
plant lower-shell-uses-duel   shell/present.cpp     "$(inc duel/match.h)" \
      'shell/present.cpp includes duel/match.h: shell may use platform'
plant lower-shell-uses-menus  shell/input.cpp       "$(inc shell/menus.h)" \
      'shell/input.cpp includes shell/menus.h: shell may use platform'
plant menus-use-replay        shell/menus.cpp       "$(inc replay/replay.h)" \
      'shell/menus.cpp includes replay/replay.h: shell/menus may use platform shell profile campaign duel'
plant startup-uses-config     shell/startup.cpp     "$(inc config/data_paths.h)" \
      'shell/startup.cpp includes config/data_paths.h: shell/startup may use platform shell shell/menus'
plant profile-uses-campaign   profile/shop.cpp      "$(inc campaign/campaign.h)" \
      'profile/shop.cpp includes campaign/campaign.h: profile may use platform shell'
plant campaign-uses-duel      campaign/mission.cpp  "$(inc duel/fight.h)" \
      'campaign/mission.cpp includes duel/fight.h: campaign may use platform shell profile'
plant duel-uses-config        duel/fight.cpp        "$(inc config/settings.h)" \
      'duel/fight.cpp includes config/settings.h: duel may use platform shell profile'
plant duel-uses-menus         duel/lineup.cpp       "$(inc shell/menus.h)" \
      'duel/lineup.cpp includes shell/menus.h: duel may use platform shell profile'
plant config-uses-net         config/settings.cpp   "$(inc net/link.h)" \
      'config/settings.cpp includes net/link.h: config may use platform'
plant config-uses-opponent    config/settings.h     "$(inc opponent/computer.h)" \
      'config/settings.h includes opponent/computer.h: config may use platform'
plant config-uses-replay      config/command_line.cpp "$(inc replay/replay_file.h)" \
      'config/command_line.cpp includes replay/replay_file.h: config may use platform'
plant config-uses-duel        config/desktop_setup.cpp "$(inc duel/ships.h)" \
      'config/desktop_setup.cpp includes duel/ships.h: config may use platform'
plant opponent-uses-net       opponent/pilot.cpp    "$(inc net/session.h)" \
      'opponent/pilot.cpp includes net/session.h: opponent may use platform config shell profile duel'
plant opponent-uses-replay    opponent/computer.cpp "$(inc replay/replay.h)" \
      'opponent/computer.cpp includes replay/replay.h: opponent may use platform config shell profile duel'
plant opponent-uses-campaign  opponent/arena_view.h "$(inc campaign/campaign.h)" \
      'opponent/arena_view.h includes campaign/campaign.h: opponent may use platform config shell profile duel'
plant replay-uses-net         replay/replay.cpp     "$(inc net/link.h)" \
      'replay/replay.cpp includes net/link.h: replay may use platform config shell shell/menus shell/startup profile campaign duel'
plant replay-uses-opponent    replay/replay_run.cpp "$(inc opponent/computer.h)" \
      'replay/replay_run.cpp includes opponent/computer.h: replay may use platform config shell shell/menus shell/startup profile campaign duel'
plant net-uses-opponent       net/session.cpp       "$(inc opponent/computer.h)" \
      'net/session.cpp includes opponent/computer.h: net may use platform config shell shell/menus shell/startup profile campaign duel replay'
plant net-uses-main           net/online.cpp        "$(inc shell/main.cpp)" \
      'net/online.cpp includes shell/main.cpp: net may use platform config shell shell/menus shell/startup profile campaign duel replay'

# Includes that go nowhere or round.
plant include-of-no-file      duel/ships.cpp        "$(inc duel/shipz.h)" \
      'duel/ships.cpp includes duel/shipz.h, which is no file under src/'
plant circle-in-a-room        duel/ships.h          "$(inc duel/fight.h)" \
      'files in a circle of includes:'

# The table itself.
plant room-in-no-row          sound/mixer.h         "$(inc platform/platform.h)" \
      'sound/mixer.h: sound is in no row of the table'
plant row-gone                README.md             '/^| `opponent` |/d' \
      'opponent/arena_view.cpp: opponent is in no row of the table'
plant row-twice               README.md             '/^| `config` |/p' \
      'table: config has two rows'
plant row-names-no-part       README.md             's/^| `profile` | `platform`/&, `sound`/' \
      'table: profile may use sound, which has no row'
plant rows-in-a-circle        README.md             's/^| `config` | `platform`/&, `replay`/' \
      'table: parts that may use each other in a circle:'
plant no-table                README.md             '/^| `/d' \
      'table: README.md has no rows of parts'

exit "$failed"
