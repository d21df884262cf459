#!/usr/bin/env bash
# Installs every Debian package the build, the game, the tests and the benchmarks need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  libsdl2-dev libglew-dev
  zlib1g-dev libbz2-dev libjpeg-dev
  libogg-dev libvorbis-dev libtheora-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libglx-mesa0
  xdotool libx11-dev
  # The program test plays the game under a window manager, as a desktop would run it.
  openbox
  clang libclang-rt-dev
  # The leak suppressions name functions of the C library: the sanitizers' symbolizer and the
  # library's own symbols let them match.
  llvm libc6-dbg
  clang-tidy clang-tools clang-format python3-yaml
  # The play entries' coverage (scripts/coverage-play.sh).
  gcovr
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
