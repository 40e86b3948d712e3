#!/bin/sh
# Builds the fuzz targets (Clang, libFuzzer, AddressSanitizer + UBSan) in
# build/fuzz and runs each for SECONDS (default 60) over its seed corpus,
# keeping what it finds in build/fuzz/tests/fuzz/corpus/<target>.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# A crash leaves its input as build/fuzz/crash-*; make it a case of the
# target's table test, then fix it.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
TARGETS=${*:-"fuzz_level fuzz_prefs_file fuzz_stored_values fuzz_command_line fuzz_text"}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVT_FUZZ=ON -DVT_SANITIZE=ON \
    -DVT_BUILD_TESTS=OFF -DVT_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$JOBS"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp"
for t in $TARGETS; do
    echo "== $t: ${SECONDS_EACH}s"
    mkdir -p "build/fuzz/tests/fuzz/corpus/$t"
    (cd build/fuzz && "./tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 \
        -print_final_stats=1 "tests/fuzz/corpus/$t" "../../tests/fuzz/corpus/$t")
done
