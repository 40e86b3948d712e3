#!/bin/sh
# Installs the Debian packages Vantoro! needs to build, test and play.
# Idempotent: does nothing when everything is already installed.
#
# --web also installs what the browser build needs (scripts/web.sh):
# Debian's emscripten, the tools that unpack and prepare Debian's source
# packages of its libraries, chromium for its tests, and a deb-src entry
# for those sources.
set -eu

WEB=0
[ "${1:-}" = "--web" ] && WEB=1

PACKAGES="build-essential clang libclang-rt-14-dev cmake pkg-config git
libglm-dev libsqlite3-dev nlohmann-json3-dev
libbullet-dev librecast-dev
libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libpng-dev
libfontconfig-dev libfribidi-dev libharfbuzz-dev fonts-noto-core fonts-droid-fallback
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth lintian"
if [ "$WEB" -eq 1 ]; then
    PACKAGES="$PACKAGES emscripten dpkg-dev tcl python3 gzip chromium"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done

# The browser build's libraries are built from Debian's own sources.
SRC_LIST=/etc/apt/sources.list.d/vantoro-web-src.sources
need_src=0
[ "$WEB" -eq 1 ] && [ ! -f "$SRC_LIST" ] && need_src=1

[ -z "$missing" ] && [ "$need_src" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
if [ "$need_src" -eq 1 ]; then
    echo "install-deps: adding Debian's source packages ($SRC_LIST)"
    . /etc/os-release
    $SUDO sh -c "cat >'$SRC_LIST'" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME:-bookworm} ${VERSION_CODENAME:-bookworm}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
[ -z "$missing" ] && exit 0
echo "install-deps: installing$missing"
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
