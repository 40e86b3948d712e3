#!/bin/sh
# Installs what is missing, then builds and runs every test four times: an
# optimised GCC build, an optimised Clang build (the phone builds' compiler),
# a GCC build with AddressSanitizer + UndefinedBehaviorSanitizer and one with
# ThreadSanitizer; then runs each fuzz target for a minute (a Clang build
# with libFuzzer); then the browser build and its tests (scripts/web.sh
# --test: emscripten, node, headless chromium). VT_WEB_STAGE=0 leaves the
# browser stage out.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

# JOBS=N limits the parallel build and test jobs (default: every core).
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Screenshot tests need a display; start a virtual one when there is none.
XVFB_PID=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    for n in 99 98 97 96 95; do
        if [ ! -e "/tmp/.X11-unix/X$n" ]; then
            Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":$n"
            sleep 1
            break
        fi
    done
fi
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT INT TERM

run_suite() {
    dir=$1; shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
    (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600)
}

echo "== optimised build =="
run_suite build/release -DCMAKE_BUILD_TYPE=Release
echo "== Debian package (cpack, lintian) =="
# A few seconds: the package of the optimised build, which lintian must pass
# without an error (its warnings are shown).
rm -f build/release/vantoro_*.deb
(cd build/release && cpack -G DEB >/dev/null && lintian --fail-on error --tag-display-limit 0 vantoro_*.deb)
echo "== optimised build, Clang =="
CC=clang CXX=clang++ run_suite build/clang -DCMAKE_BUILD_TYPE=Release -DVT_BUILD_BENCH=OFF
echo "== sanitizer build (ASan + UBSan) =="
# System libraries' own leaks (caches kept for the process's life) are listed in lsan.supp.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp" \
    run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVT_SANITIZE=ON -DVT_BUILD_BENCH=OFF
echo "== thread sanitizer build (TSan) =="
# Level files, sounds and fonts are made on worker threads.
TSAN_OPTIONS="halt_on_error=1 suppressions=$(pwd)/scripts/tsan.supp" \
    run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_TSAN=ON -DVT_BUILD_BENCH=OFF
echo "== fuzz smoke runs (Clang, libFuzzer, ASan + UBSan) =="
# A minute per target over its seed corpus, the targets side by side;
# scripts/fuzz.sh SECONDS runs them longer.
CC=clang CXX=clang++ ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp" \
    run_suite build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_SANITIZE=ON -DVT_BUILD_TESTS=OFF \
    -DVT_BUILD_BENCH=OFF -DVT_FUZZ_SMOKE_SECONDS=60
if [ "${VT_WEB_STAGE:-1}" != 0 ]; then
    echo "== browser build (emscripten, headless chromium) =="
    # Libraries built once into ~/.cache/vantoro-web (about 7 min on two
    # cores, keyed by their Debian versions); a warm run takes a few minutes.
    ./scripts/install-deps.sh --web
    JOBS=$JOBS ./scripts/web.sh --test
fi
echo "== all tests passed =="
