#!/bin/sh
# Installs what is missing, builds the game and starts it in a window.
# Extra arguments go to the game, e.g. ./scripts/play.sh --lang ar
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target vantoro
exec ./build/release/app/vantoro "$@"
