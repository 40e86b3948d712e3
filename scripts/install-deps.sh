#!/bin/sh
# Installs the Debian packages Vantoro! needs to build, test and play.
# Idempotent: does nothing when everything is already installed.
set -eu

PACKAGES="build-essential clang libclang-rt-14-dev cmake pkg-config git
libglm-dev libsqlite3-dev nlohmann-json3-dev
libbullet-dev librecast-dev
libsdl2-dev libsdl2-ttf-dev libgl-dev libgl1-mesa-dri libpng-dev
libfontconfig-dev libfribidi-dev libharfbuzz-dev fonts-noto-core fonts-droid-fallback
libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth lintian"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
