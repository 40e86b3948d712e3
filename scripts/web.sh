#!/bin/sh
# The browser build: builds the libraries once (scripts/web-deps.sh), then
# the game with Debian's emscripten, and leaves the site in build/web/:
# index.html, vantoro.js, .wasm, .data (levels and fonts), the threads'
# worker script, icons, the manifest and the service worker. Also builds
# build/web-wasm/vantoro-node.js, the same game headless under node.
#
#   scripts/web.sh             build the site
#   scripts/web.sh --serve     build, then serve it on http://127.0.0.1:8027/
#                              (PORT=N for another port)
#   scripts/web.sh --test      build, then run the browser tests (web/test/)
#
# Needs scripts/install-deps.sh --web once (emscripten, chromium, the
# deb-src entry for the libraries' sources).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
CACHE=${VT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantoro-web}
export VT_WEB_CACHE="$CACHE"
# Emscripten's own cache is frozen in Debian's package; ours holds nothing of it.

action=build
case "${1:-}" in
    "") ;;
    --serve) action=serve ;;
    --test) action=test ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
esac

if ! command -v emcc >/dev/null 2>&1; then
    echo "web.sh: emcc not found; run scripts/install-deps.sh --web first" >&2
    exit 1
fi

started=$(date +%s)
PREFIX=$(JOBS=$JOBS ./scripts/web-deps.sh | tail -1)

# The game, cross-compiled. Threads in every object (see web/CMakeLists.txt).
WASM_BUILD=build/web-wasm
PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" \
emcmake cmake -S . -B "$WASM_BUILD" -DCMAKE_BUILD_TYPE=Release -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DCMAKE_EXE_LINKER_FLAGS="-L$PREFIX/lib -lz" \
    -DCMAKE_C_FLAGS="-pthread" -DCMAKE_CXX_FLAGS="-pthread -isystem $ROOT/web/compat -isystem $PREFIX/hostinclude" >/dev/null
PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" cmake --build "$WASM_BUILD" --target vantoro_web vantoro_node -j "$JOBS"

# The icons are drawn by the game's own icon code, built for this machine
# (with the native game, which the node build is compared against).
HOST_BUILD=build/web-host
cmake -S . -B "$HOST_BUILD" -DCMAKE_BUILD_TYPE=Release -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF >/dev/null
cmake --build "$HOST_BUILD" --target vantoro_make_icon vantoro -j "$JOBS" >/dev/null

SITE=build/web
rm -rf "$SITE.new" && mkdir -p "$SITE.new/icons"
for f in vantoro.js vantoro.wasm vantoro.data vantoro.worker.js; do
    cp "$WASM_BUILD/web/$f" "$SITE.new/$f"
done
for size in 48 72 96 144 192 512; do
    "$HOST_BUILD/app/vantoro_make_icon" "$size" "$SITE.new/icons/icon-$size.png"
done
cp web/shell.html "$SITE.new/index.html"
cp web/manifest.webmanifest "$SITE.new/"
# The service worker's cache is named after the site's contents, so a new
# build replaces the old one on the next visit.
version=$(cd "$SITE.new" && cat index.html manifest.webmanifest vantoro.js vantoro.wasm vantoro.data vantoro.worker.js |
    sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/sw.js >"$SITE.new/sw.js"
# Compressed copies for the server to send to browsers that take gzip.
for f in index.html vantoro.js vantoro.wasm vantoro.data vantoro.worker.js sw.js manifest.webmanifest; do
    gzip -9 -k -n "$SITE.new/$f"
done
rm -rf "$SITE" && mv "$SITE.new" "$SITE"
echo "web.sh: site in $SITE ($(du -sh --exclude='*.gz' "$SITE" | cut -f1), $(cat "$SITE"/*.gz | wc -c) bytes gzipped)" \
     "in $(( $(date +%s) - started )) s"

case $action in
    serve) exec python3 web/serve.py "$SITE" "${PORT:-8027}" ;;
    test) exec ./web/test/run.sh ;;
esac
