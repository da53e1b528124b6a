#!/usr/bin/env bash
# Sets up, builds and starts Lanterra with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The program alone (its target depends on the pictures it reads at run time);
# test.sh builds the rest.
"$top/tools/setup.sh" lanterra
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "lanterra: no display (set DISPLAY to run the program)" >&2
  exit 1
fi
# The toolkit's GL canvas speaks GLX only: run under X11 or XWayland.
export GDK_BACKEND=x11
# Huge pages for the C library's large allocations (the images FreeImage
# decodes): a fresh panorama is then mapped in 2 MB pages, not 4 KB ones.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
exec "${LANTERRA_BUILD_DIR:-$top/build}/lanterra" "$@"
