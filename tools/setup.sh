#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs missing Debian packages, then
# configures and builds into build/ (or $LANTERRA_BUILD_DIR).
#   tools/setup.sh            builds every target (the tests and benchmarks too)
#   tools/setup.sh lanterra   builds only the named targets and what they need
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# chromium renders the HTML sheets in the browser tests; openbox is the window
# manager some window tests run under.
packages=(build-essential cmake pkg-config libwxgtk3.2-dev libfreeimage-dev libglu1-mesa-dev libgl-dev
  libgl1-mesa-dri xvfb xauth libgtest-dev libbenchmark-dev xplanet-images
  clang libclang-rt-14-dev libexpat1-dev libxml2-dev libopenexr-dev chromium openbox libx11-dev libxtst6)
packages+=(${LANTERRA_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${LANTERRA_BUILD_DIR:-$top/build}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$top" -B "$build" ${LANTERRA_CMAKE_ARGS:-} >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j "$jobs" ${targets[@]+"${targets[@]}"}
