# Two games of an online duel in the real window, each on an Xvfb display of
# its own: h hosts, j joins on 127.0.0.1. Sourced after desktop_lib.sh (and
# `game_dir` set); `side h` or `side j` points the library's globals at one.

top=$work
port=$((20000 + RANDOM % 40000))
h_pid="" j_pid="" h_xvfb="" j_xvfb=""
trap 'for p in "$h_pid" "$j_pid"; do [ -n "$p" ] && kill -9 "$p" 2>/dev/null; done
      for p in "$h_xvfb" "$j_xvfb"; do [ -n "$p" ] && kill "$p" 2>/dev/null; done
      [ -n "${KEEP:-}" ] || rm -rf "$top"' EXIT

# The library's globals for one side: h (the host) or j (the joining game).
keep_side() { eval "${1}_display=\$display ${1}_pid=\$game_pid ${1}_wid=\$wid ${1}_X=\$X ${1}_Y=\$Y ${1}_xvfb=\$xvfb_pid"; }
side() {
    eval "display=\$${1}_display game_pid=\$${1}_pid wid=\$${1}_wid X=\$${1}_X Y=\$${1}_Y xvfb_pid=\$${1}_xvfb"
    export DISPLAY=$display
    work=$top/$1
}
# A game in a folder of its own under $top, on a display of its own.
start_side() { # h|j options...
    local s=$1
    shift
    work=$top/$s
    mkdir -p "$work"
    cp "$game_dir/veltrano.dat" "$game_dir/tbild.pcx" "$game_dir/veltrano" "$work/"
    start_xvfb
    start_in "$work" ./veltrano "$@"
    keep_side "$s"
}
name() { [ "$1" = h ] && echo host || echo join; }
