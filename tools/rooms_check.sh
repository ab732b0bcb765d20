#!/usr/bin/env bash
# Checks how the rooms under src/ use each other against the table of parts
# in src/README.md ("Who may include whom"): every part's row names the parts
# its files may include. A part is a room, or one file of a room with a row of
# its own (a .cpp and its .h count as one file); any other file belongs to its
# room's row. Faults:
#   - a file that includes a file of a part its own part's row does not name;
#   - a file that includes what is no file under src/;
#   - a room in no row, a row named twice, a row naming a part in no row;
#   - rows that let parts use each other in a circle;
#   - files standing in a circle of includes.
# Prints every fault and exits 1 when there is one.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
cd "$src"

faults=0
fault() {
    echo "$*"
    faults=1
}
edges=$(mktemp)
table_edges=$(mktemp)
trap 'rm -f "$edges" "$table_edges"' EXIT

# The rows: "| `part` | `a`, `b` ... |" read as "part a b ...".
declare -A may_use=()
while read -r part uses; do
    if [ -n "${may_use[$part]+set}" ]; then
        fault "table: $part has two rows"
    fi
    may_use[$part]=" $uses "
done < <(awk -F'|' '$2 ~ /^[[:space:]]*`[^`]+`[[:space:]]*$/ {
             part = $2; gsub(/[[:space:]`]/, "", part)
             line = part; rest = $3
             while (match(rest, /`[^`]+`/)) {
                 line = line " " substr(rest, RSTART + 1, RLENGTH - 2)
                 rest = substr(rest, RSTART + RLENGTH)
             }
             print line
         }' README.md)
if [ "${#may_use[@]}" -eq 0 ]; then
    fault "table: README.md has no rows of parts"
fi
for part in "${!may_use[@]}"; do
    echo "$part $part" >>"$table_edges"
    for used in ${may_use[$part]}; do
        if [ -z "${may_use[$used]+set}" ]; then
            fault "table: $part may use $used, which has no row"
        fi
        echo "$part $used" >>"$table_edges"
    done
done
if ! circle=$(tsort "$table_edges" 2>&1 >/dev/null) || [ -n "$circle" ]; then
    fault "table: parts that may use each other in a circle:"
    echo "$circle" | grep -v 'input contains a loop' | sed 's/^tsort: /  /' || true
fi

# Sets `found` to the part a file (without its extension) belongs to: its own
# row, else its room's.
part_of() {
    if [ -n "${may_use[$1]+set}" ]; then
        found=$1
    else
        found=${1%%/*}
    fi
}

mapfile -t files < <(find . \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort)
[ "${#files[@]}" -gt 0 ] || fault "no .cpp or .h files under $src"
declare -A told=()
for file in "${files[@]}"; do
    unit=${file%.*}
    echo "$unit $unit" >>"$edges"
    part_of "$unit"
    if [ -z "${may_use[$found]+set}" ] && [ -z "${told[$found]+set}" ]; then
        fault "$file: $found is in no row of the table"
        told[$found]=1
    fi
done

# Every include as "file included".
while read -r file included; do
    unit=${file%.*}
    if [ ! -f "$included" ]; then
        fault "$file includes $included, which is no file under src/"
        continue
    fi
    dep=${included%.*}
    [ "$dep" = "$unit" ] && continue
    echo "$unit $dep" >>"$edges"
    part_of "$unit"
    part=$found
    part_of "$dep"
    if [ -n "${may_use[$part]+set}" ] && [ "$found" != "$part" ] && [[ ${may_use[$part]} != *" $found "* ]]; then
        allowed=$(echo ${may_use[$part]})
        fault "$file includes $included: $part may use ${allowed:-nothing}"
    fi
done < <(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${files[@]}" </dev/null |
         sed 's/^\([^:]*\):[^"]*"\([^"]*\)".*/\1 \2/')

# tsort names the files of every circle it meets on stderr.
if ! circle=$(tsort "$edges" 2>&1 >/dev/null) || [ -n "$circle" ]; then
    fault "files in a circle of includes:"
    echo "$circle" | grep -v 'input contains a loop' | sed 's/^tsort: /  /' || true
fi
[ "$faults" -eq 0 ] && echo "rooms: every include as the table allows, no circles"
exit "$faults"
