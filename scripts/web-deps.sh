#!/bin/sh
# Builds the libraries the browser build links, with Debian's emscripten,
# from Debian's own source packages: zlib, libpng, FreeType, HarfBuzz,
# FriBidi, SDL2, SDL2_ttf, Bullet, Recast/Detour and SQLite. Emscripten's
# own "ports" would download them from the internet instead.
#
# Each library is built once into a prefix under the cache and stamped with
# its source package's version; a later run finds the stamps and takes
# seconds. Nothing of these sources enters the repository.
#
# Usage: scripts/web-deps.sh       prints the prefix on its last line
# Environment: VT_WEB_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/vantoro-web),
#              JOBS (parallel compile jobs, default 4)
set -eu

CACHE=${VT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantoro-web}
JOBS=${JOBS:-4}
# Debian's nodejs finds its node modules (acorn, for emscripten's JS
# optimiser) there by itself; another node build does not.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

EMCC_VERSION=$(emcc -dumpversion 2>/dev/null || echo unknown)
# Bumped when a recipe below changes, so every library is built again.
RECIPES=1
PREFIX="$CACHE/deps-emcc$EMCC_VERSION-r$RECIPES"
SRC="$CACHE/src"
BUILD="$CACHE/build"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$PREFIX/stamps" "$SRC" "$BUILD"

# One flag set for every library: threads (the game's workers run on
# browser threads, and shared memory needs every object built for it) and
# the same floating-point rules as the game.
CFLAGS_WEB="-O2 -pthread -ffp-contract=off"
export CFLAGS="$CFLAGS_WEB" CXXFLAGS="$CFLAGS_WEB" LDFLAGS="-pthread"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig" PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"

SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

log() { echo "web-deps: $*" >&2; }

# The version apt would fetch for a source package.
source_version() {
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# Unpacks a source package into $SRC (once per version) and prints its folder.
fetch_source() {
    pkg=$1 ver=$2
    dir="$SRC/$pkg-$ver"
    if [ ! -f "$dir/.unpacked" ]; then
        log "fetching the source of $pkg $ver"
        rm -rf "$dir" && mkdir -p "$dir"
        # dpkg-source applies Debian's patches (security fixes among them).
        (cd "$dir" && apt-get source -q --download-only "$pkg=$ver" >/dev/null &&
            dpkg-source -x ./*.dsc tree >/dev/null)
        touch "$dir/.unpacked"
    fi
    echo "$dir/tree"
}

# Runs "build_NAME SRCDIR" unless NAME's stamp names the same version.
build() {
    name=$1 pkg=$2
    ver=$(source_version "$pkg")
    if [ -z "$ver" ]; then
        log "apt knows no source package $pkg (is the deb-src entry there? scripts/install-deps.sh --web adds it)"
        exit 1
    fi
    stamp="$PREFIX/stamps/$name"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ver" ]; then return 0; fi
    src=$(fetch_source "$pkg" "$ver")
    log "building $name from $pkg $ver"
    started=$(date +%s)
    rm -rf "${BUILD:?}/$name" && mkdir -p "$BUILD/$name"
    # A shell of its own, so the recipe stops at its first failing step.
    if ! "$SELF" --recipe "$name" "$src" "$BUILD/$name" >"$BUILD/$name.log" 2>&1; then
        log "building $name failed; the last lines of $BUILD/$name.log:"
        tail -30 "$BUILD/$name.log" >&2
        exit 1
    fi
    echo "$ver" >"$stamp"
    log "$name built in $(( $(date +%s) - started )) s"
}

cmake_web() {
    src=$1 out=$2; shift 2
    emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_C_FLAGS="$CFLAGS_WEB" -DCMAKE_CXX_FLAGS="$CFLAGS_WEB" "$@"
    cmake --build "$out" -j "$JOBS"
    cmake --install "$out"
}

build_zlib() {
    cd "$1"
    CC=emcc AR=emar RANLIB=emranlib ./configure --static --prefix="$PREFIX"
    emmake make -j "$JOBS" libz.a
    emmake make install
}

build_png() {
    cmake_web "$1" "$2" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

build_freetype() {
    # On the zlib above: FreeType's own copy would clash with it at link time.
    cmake_web "$1" "$2" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$PREFIX/include" \
        -DZLIB_LIBRARY="$PREFIX/lib/libz.a"
}

# HarfBuzz as its single amalgamated file, on FreeType; none of its other
# backends (glib, ICU, graphite) is wanted.
build_harfbuzz() {
    src=$1 out=$2
    em++ $CXXFLAGS -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT=0 -DHAVE_PTHREAD=1 \
        -I"$PREFIX/include/freetype2" -c "$src/src/harfbuzz.cc" -o "$out/harfbuzz.o"
    emar rcs "$PREFIX/lib/libharfbuzz.a" "$out/harfbuzz.o"
    mkdir -p "$PREFIX/include/harfbuzz"
    cp "$src"/src/hb.h "$src"/src/hb-*.h "$PREFIX/include/harfbuzz/"
    ver=$(sed -n 's/^#define HB_VERSION_STRING "\(.*\)"/\1/p' "$src/src/hb-version.h")
    mkdir -p "$PREFIX/lib/pkgconfig"
    cat >"$PREFIX/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$PREFIX
Name: harfbuzz
Description: text shaping
Version: $ver
Requires: freetype2
Libs: -L\${prefix}/lib -lharfbuzz
Cflags: -I\${prefix}/include/harfbuzz
EOF
}

build_fribidi() {
    cd "$1"
    emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$PREFIX" --disable-shared \
        --enable-static
    emmake make -C lib -j "$JOBS"
    emmake make -C lib install
    emmake make install-pkgconfigDATA
}

build_sdl2() {
    cmake_web "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON \
        -DSDL_THREADS=ON
}

# SDL2_ttf is one C file; built on the FreeType and HarfBuzz above rather
# than through its CMake, which wants its own copies of both.
build_sdl2_ttf() {
    src=$1 out=$2
    emcc $CFLAGS -DTTF_USE_HARFBUZZ=1 -I"$PREFIX/include/SDL2" -I"$PREFIX/include/freetype2" \
        -I"$PREFIX/include/harfbuzz" -c "$src/SDL_ttf.c" -o "$out/SDL_ttf.o"
    emar rcs "$PREFIX/lib/libSDL2_ttf.a" "$out/SDL_ttf.o"
    cp "$src/SDL_ttf.h" "$PREFIX/include/SDL2/"
    ver=$(sed -n 's/^Version: *//p' "$src/SDL2_ttf.spec.in" | head -1)
    cat >"$PREFIX/lib/pkgconfig/SDL2_ttf.pc" <<EOF
prefix=$PREFIX
Name: SDL2_ttf
Description: TrueType fonts for SDL
Version: 2.20
Requires: sdl2 freetype2 harfbuzz
Libs: -L\${prefix}/lib -lSDL2_ttf
Cflags: -I\${prefix}/include/SDL2
EOF
}

build_bullet() {
    cmake_web "$1" "$2" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}

build_recast() {
    cmake_web "$1" "$2" -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
}

# SQLite's amalgamation is generated by host tools (a native compiler and
# tclsh), then compiled with emcc on its own.
build_sqlite() {
    src=$1 out=$2
    (cd "$out" && CFLAGS= CXXFLAGS= LDFLAGS= "$src/configure" --disable-tcl >/dev/null && make sqlite3.c sqlite3.h)
    emcc $CFLAGS -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -DSQLITE_DEFAULT_FOREIGN_KEYS=1 \
        -c "$out/sqlite3.c" -o "$out/sqlite3.o"
    emar rcs "$PREFIX/lib/libsqlite3.a" "$out/sqlite3.o"
    cp "$out/sqlite3.h" "$PREFIX/include/"
    cat >"$PREFIX/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$PREFIX
Name: SQLite
Description: SQL database engine
Version: $(cat "$src/VERSION")
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
}

if [ "${1:-}" = "--recipe" ]; then
    set -x
    "build_$2" "$3" "$4"
    exit 0
fi

mkdir -p "$PREFIX/lib/pkgconfig"
build zlib zlib
build png libpng1.6
build freetype freetype
build harfbuzz harfbuzz
build fribidi fribidi
build sdl2 libsdl2
build sdl2_ttf libsdl2-ttf
build bullet bullet
build recast recastnavigation
build sqlite sqlite3

# Header-only libraries come from the host's Debian packages: a folder of
# links, so the compiler sees those headers and nothing else of /usr/include.
mkdir -p "$PREFIX/hostinclude"
for d in glm nlohmann; do
    [ -e "$PREFIX/hostinclude/$d" ] || ln -s "/usr/include/$d" "$PREFIX/hostinclude/$d"
done
# The renderer's GL function types (its own table looks the functions up).
mkdir -p "$PREFIX/hostinclude/GL"
[ -e "$PREFIX/hostinclude/GL/glcorearb.h" ] || ln -s /usr/include/GL/glcorearb.h "$PREFIX/hostinclude/GL/glcorearb.h"
# nlohmann-json's CMake package, pointing at those headers only.
cfg="$PREFIX/lib/cmake/nlohmann_json"
mkdir -p "$cfg"
cat >"$cfg/nlohmann_jsonConfig.cmake" <<EOF
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$PREFIX/hostinclude")
endif()
EOF
cat >"$cfg/nlohmann_jsonConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$(dpkg-query -W -f='${Version}' nlohmann-json3-dev 2>/dev/null | cut -d- -f1)")
set(PACKAGE_VERSION_COMPATIBLE TRUE)
EOF
echo "$PREFIX"
