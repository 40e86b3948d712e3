#!/bin/sh
# The node build of the game plays the same matches as the native build:
# --simulate 20 --seed 7 on every level, as seeker and as hider; the match
# lines must be identical (the summary's wall time aside).
set -eu
cd "$(dirname "$0")/../.."
NATIVE=${VT_NATIVE:-build/web-host/app/vantoro}
NODE_DIR=build/web-wasm/web  # it reads its data file from the current folder
[ -x "$NATIVE" ] || { echo "same_matches: no native build at $NATIVE" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
levels=$(ls content/levels | sed -n 's/^Level\([0-9]*\)\.json$/\1/p' | sort -n)
differ=0 runs=0
strip() { sed 's/"wall_seconds":[0-9.]*//'; }
for role in seeker hider; do
    for k in $levels; do
        "$NATIVE" --simulate 20 --seed 7 --level "$k" --role "$role" 2>/dev/null | strip >"$out/native" &
        (cd "$NODE_DIR" && node vantoro-node.js --simulate 20 --seed 7 --level "$k" --role "$role" 2>/dev/null) | strip >"$out/node"
        wait
        runs=$((runs + 1))
        if ! cmp -s "$out/native" "$out/node"; then
            differ=$((differ + 1))
            echo "same_matches: level $k as $role differs:"
            diff "$out/native" "$out/node" | head -6
        fi
    done
done
echo "same_matches: $runs runs, $differ differ"
[ "$differ" -eq 0 ]
