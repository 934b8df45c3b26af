#!/usr/bin/env bash
# Installs every Debian package Brevinor needs to build, run, test and benchmark.
# Run as root (or through sudo). Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qtbase5-dev qttools5-dev-tools libqt5svg5-dev
  libcrypto++-dev libcrypto++-utils
  libpugixml-dev
  libcurl4-openssl-dev
  libproxy-dev
  libgtest-dev libgmock-dev
  libdbus-1-dev dbus-daemon
  libglib2.0-dev libglib2.0-bin
  xvfb xauth x11-utils xdotool imagemagick xclip
  librsvg2-bin icoutils binutils-mingw-w64-x86-64 desktop-file-utils
  g++-mingw-w64-x86-64-posix wine64 googletest
  rhash botan openssl python3 libnettle8 python3-cryptography
)

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi

# Skip apt entirely when everything is already there (fast re-runs).
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
# On a fresh machine the system's own updates often hold the package lock for a
# while: wait for it (bounded) instead of failing.
lock=(-o DPkg::Lock::Timeout=600)
apt-get "${lock[@]}" update -q
apt-get "${lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
