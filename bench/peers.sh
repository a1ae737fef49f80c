#!/bin/sh
# The game beside Extreme Tux Racer and Neverball, measured side by side in one run: CPU per frame
# and frame rate in the menu and in play, peak memory in play and the time to the first drawn menu,
# every program pinned to the same two cores under a virtual display of its own. Not part of the
# tests. Usage: bench/peers.sh [build folder] [options of bench/peers.py, e.g. --rounds 4]
# It writes only into GOLAZOR_PEERS_DIR (by default ~/.cache/golazor-peers): the frame counter
# it builds and the table.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift

# What the bench needs besides the game: the peers, the virtual display and the mouse clicks
# that bring Extreme Tux Racer into a race.
missing=""
[ -x /usr/games/etr ] || missing="$missing extremetuxracer"
[ -x /usr/games/neverball ] || missing="$missing neverball"
command -v Xvfb >/dev/null 2>&1 || missing="$missing xvfb"
command -v xdotool >/dev/null 2>&1 || missing="$missing xdotool"
command -v cc >/dev/null 2>&1 || missing="$missing gcc"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
    else
        echo "peers.sh needs:$missing. Install them with:"
        echo "    sudo apt-get install -y$missing"
        exit 1
    fi
fi
for program in golazor golazor_empty_window; do
    if [ ! -x "$build/$program" ]; then
        echo "peers.sh: no $build/$program; build the game first (cmake --build $build)"
        exit 1
    fi
done

# The frame counter and the results go to a folder of the bench's own, never into the build:
# GOLAZOR_PEERS_DIR, or the user's cache.
out=${GOLAZOR_PEERS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/golazor-peers}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cc -shared -fPIC -O2 -o "$out/swap_log.so" "$here/swap_log.c" -ldl
python3 "$here/peers.py" --build "$build" --swap-log "$out/swap_log.so" "$@" >"$out/table.md"
cat "$out/table.md"
echo "peers.sh: the table is also in $out/table.md"
