#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: packages already present are left alone (neither reinstalled nor upgraded).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang libclang-rt-14-dev clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxrender-dev libxinerama-dev libxfixes-dev libxcursor-dev
    libsigc++-2.0-dev liblcms2-dev rapidjson-dev libvigraimpex-dev libboost-dev libfreetype-dev
    libopenexr-dev libtiff-dev libpng-dev libjpeg-dev
    gettext locales
    xvfb xauth x11-utils xdg-utils xdotool
    icc-profiles-free colord-data fonts-texgyre fonts-liberation
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends --no-upgrade "${missing[@]}"
