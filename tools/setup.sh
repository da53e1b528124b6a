#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs missing Debian packages, then
# configures and builds into build/ (or $LANTERRA_BUILD_DIR). A stamp in the
# build folder skips the package check and the configure while this script,
# its package list, LANTERRA_CMAKE_ARGS and the installed packages stay as they
# were (the build itself configures again when a CMake file changed); the
# program alone is not even checked by the build while it is newer than its
# sources.
#   tools/setup.sh            builds every target (the tests and benchmarks too)
#   tools/setup.sh lanterra   builds only the named targets and what they need
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# chromium renders the HTML sheets in the browser tests; openbox is the window
# manager some window tests run under.
packages=(build-essential cmake pkg-config libwxgtk3.2-dev libfreeimage-dev libglu1-mesa-dev libgl-dev
  libgl1-mesa-dri xvfb xauth libgtest-dev libbenchmark-dev xplanet-images
  clang libclang-rt-14-dev libexpat1-dev libxml2-dev libopenexr-dev libjpeg-dev chromium openbox libx11-dev libxtst6)
packages+=(${LANTERRA_EXTRA_PACKAGES:-})

build="${LANTERRA_BUILD_DIR:-$top/build}"
jobs="${LANTERRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
stamp="$build/.setup-stamp"
want="$( (cat "${BASH_SOURCE[0]}"; echo "${packages[*]}"; echo "${LANTERRA_CMAKE_ARGS:-}") | cksum)"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
dpkg_status=/var/lib/dpkg/status
# The program alone is up to date while it is newer than every file and
# folder it is built from (a folder's time changes as files come and go).
program_current() {
  [ "$#" -eq 1 ] && [ "$1" = lanterra ] && [ -x "$build/lanterra" ] && [ -d "$build/img" ] || return 1
  local newer
  newer="$(find "$top/CMakeLists.txt" "$top/cmake" "$top/imaging" "$top/sets" "$top/settings" "$top/widgets" \
    "$top/config" "$top/views3d" "$top/lights" "$top/import" "$top/browser" "$top/editor" "$top/app" \
    "$top/tools/skins" -newer "$build/lanterra" -print -quit 2>/dev/null)" || return 1
  [ -z "$newer" ]
}
if [ -f "$build/CMakeCache.txt" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] &&
  { [ ! -e "$dpkg_status" ] || [ "$stamp" -nt "$dpkg_status" ]; }; then
  if program_current "$@"; then exit 0; fi
  exec cmake --build "$build" -j "$jobs" ${targets[@]+"${targets[@]}"}
fi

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

rm -f "$stamp"
cmake -S "$top" -B "$build" ${LANTERRA_CMAKE_ARGS:-} >/dev/null
echo "$want" >"$stamp"
cmake --build "$build" -j "$jobs" ${targets[@]+"${targets[@]}"}
