#!/usr/bin/env bash
# Checks how the rooms under src/ use each other (a .cpp and its .h count as
# one file; shell/main.cpp, which wires the rooms together, is left out):
#   - the stand-in for the handheld (platform) includes nothing above it;
#   - the game rooms (shell, campaign, profile, duel) never include the rooms
#     above them (config, replay, and the input sources beside replay);
#   - no files stand in a circle of includes.
# Prints every fault and exits 1 when there is one.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
cd "$src"

game_rooms='shell|campaign|profile|duel'
upper_rooms='config|replay|opponent|net'
faults=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while IFS= read -r file; do
    unit=${file%.*}
    [ "$unit" = shell/main ] && continue
    room=${unit%%/*}
    echo "$unit $unit" >>"$edges"
    while IFS= read -r included; do
        dep=${included%.*}
        [ "$dep" = "$unit" ] && continue
        echo "$unit $dep" >>"$edges"
        dep_room=${dep%%/*}
        if [ "$room" = platform ] && [ "$dep_room" != platform ]; then
            echo "upward: $file includes $included"
            faults=1
        elif [[ $room =~ ^($game_rooms)$ && $dep_room =~ ^($upper_rooms)$ ]]; then
            echo "upward: $file includes $included"
            faults=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)

# tsort names the files of every circle it meets on stderr.
if ! circle=$(tsort "$edges" 2>&1 >/dev/null) || [ -n "$circle" ]; then
    echo "files in a circle of includes:"
    echo "$circle" | grep -v 'input contains a loop' | sed 's/^tsort: /  /'
    faults=1
fi
[ "$faults" -eq 0 ] && echo "rooms: no upward includes, no circles"
exit "$faults"
