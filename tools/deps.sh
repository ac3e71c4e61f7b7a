#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing. The tests
# also read archives written by the programs users make them with (7zz, Info-ZIP, GNU tar with
# xz, zstd and bzip2, Python's zipfile).
set -euo pipefail
# With "fuzz": also clang and its fuzzing and sanitizer runtimes; with "package": what building
# the Debian package needs (dpkg-buildpackage, debhelper, lintian; file for dh's checks).
packages=(cmake make g++ pkg-config libncurses-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libvterm-dev man-db nettle-dev libpugixml-dev libarchive-dev libzstd-dev
  mame-data bash-completion
  7zip zip unzip xz-utils zstd bzip2 python3)
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-dev); fi
if [ "${1:-}" = package ]; then packages+=(dpkg-dev file debhelper lintian); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
    echo "Please install as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
