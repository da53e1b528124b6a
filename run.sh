#!/usr/bin/env bash
# Sets up, builds and starts Lanterra with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/tools/setup.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "lanterra: no display (set DISPLAY to run the program)" >&2
  exit 1
fi
# The toolkit's GL canvas speaks GLX only: run under X11 or XWayland.
export GDK_BACKEND=x11
exec "${LANTERRA_BUILD_DIR:-$top/build}/lanterra" "$@"
