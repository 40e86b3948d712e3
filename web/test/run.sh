#!/bin/sh
# The browser build's tests (after scripts/web.sh has built the site):
#   1. the node build's match lines against the native build's, every
#      level and both roles, --simulate 20 --seed 7;
#   2. headless chromium on the served site (web/test/site_test.js): the
#      menu, a match played by touch, the store after a reload, the
#      portrait card.
# The test tools come from npm into the web cache, once.
set -eu
cd "$(dirname "$0")/../.."
CACHE=${VT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantoro-web}
NPM_DIR="$CACHE/npm"
mkdir -p "$NPM_DIR"
if ! cmp -s web/test/package.json "$NPM_DIR/package.json" || [ ! -d "$NPM_DIR/node_modules/pngjs" ]; then
    cp web/test/package.json "$NPM_DIR/package.json"
    (cd "$NPM_DIR" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
export NODE_PATH="$NPM_DIR/node_modules"
pass=0 fail=0
result() { if [ "$2" -eq 0 ]; then pass=$((pass + 1)); echo "ok: $1"; else fail=$((fail + 1)); echo "FAILED: $1"; fi; }

./web/test/same_matches.sh && rc=0 || rc=$?
result "node build plays the native build's matches" $rc
node web/test/site_test.js build/web && rc=0 || rc=$?
result "the site in headless chromium" $rc
echo "web tests: $pass passed, $fail failed"
[ "$fail" -eq 0 ]
