#!/bin/sh
# Pictures of every level for docs/levels/: one from the game's camera (the
# player as hider, a few seconds in) and one from straight above, 640x360,
# rendered offscreen with --screenshot. Needs a display (or Xvfb) for the GL
# context; a scratch data folder keeps the player's own store out of it.
#
#     scripts/gallery.sh [BINARY]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release/app/vantoro}
out=$root/docs/levels
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
for k in $(seq 0 18); do
    "$bin" --data-dir "$data" --role hider --screenshot "$out/Level$k-game.png" --scene "Level$k" --at 6 --window 640x360
    "$bin" --data-dir "$data" --screenshot "$out/Level$k-top.png" --scene "Level$k" --at 7 --window 640x360 --view top
done
echo "wrote $(ls "$out"/*.png | wc -l) pictures to $out ($(du -sh "$out" | cut -f1))"
