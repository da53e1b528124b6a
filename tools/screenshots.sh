#!/usr/bin/env bash
# Makes the README's pictures with the built program under Xvfb and openbox:
# the configuration's two pages as a first start shows them, the HDR import
# dialog on a small panorama this script paints, the main window with the set
# that import writes, and the browser with that set selected. The program runs
# from folders of its own (a copy beside links to build/img), so its settings
# files are fresh ones and the user's stays untouched.
#   tools/screenshots.sh [build-folder]     (default build/; writes docs/img/)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${1:-$top/build}")"
out="$top/docs/img"

need=()
command -v import >/dev/null || need+=(imagemagick)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwininfo >/dev/null || need+=(x11-utils)
command -v pngquant >/dev/null || need+=(pngquant)
command -v openbox >/dev/null || need+=(openbox)
command -v python3 >/dev/null || need+=(python3)
command -v Xvfb >/dev/null || need+=(xvfb)
if ((${#need[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -x "$build/lanterra" ] || "$top/tools/setup.sh" lanterra

work="$(mktemp -d)"
server_pid=""
wm_pid=""
program_pid=""
cleanup() {
  for pid in $program_pid $wm_pid $server_pid; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${SCREENSHOT_KEEP:-}" ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The program's folders: a copy of the program each, one without settings
# (a first start) and one with its own settings.
mkdir -p "$work/program" "$work/first" "$work/collection"
for folder in "$work/program" "$work/first"; do
  cp "$build/lanterra" "$folder/"
  ln -s "$build/img" "$folder/img"
done
printf 'QavelDir = %s\r\nBstart = 0\r\n' "$work/collection" > "$work/program/lT.ini"

# A 1024 x 512 lat-long panorama as PFM: a sky darkening upwards, a low sun,
# a few bright clouds and a striped ground.
python3 - "$work/harbour_evening.pfm" <<'PY'
import math, struct, sys
w, h = 1024, 512
rows = []
for j in range(h):  # PFM rows run from the bottom up
    y = (j + 0.5) / h
    row = bytearray()
    for i in range(w):
        x = (i + 0.5) / w
        if y > 0.5:
            t = (y - 0.5) * 2
            r, g, b = 0.9 - 0.6 * t, 0.7 - 0.3 * t, 0.6 + 0.3 * t
            cloud = math.sin(x * 37) * math.sin(y * 23 + x * 5)
            if cloud > 0.6:
                r, g, b = r + 0.8, g + 0.8, b + 0.8
        else:
            t = y * 2
            stripe = 0.08 if int(x * 48) % 2 else 0.0
            r, g, b = 0.25 + stripe, 0.2 + stripe, 0.12 + 0.1 * t
        d = math.hypot((x - 0.3) * 2, y - 0.58)
        if d < 0.03:
            r, g, b = r + 60, g + 50, b + 30
        elif d < 0.12:
            glow = 1.5 * (0.12 - d) / 0.09
            r, g, b = r + glow, g + 0.8 * glow, b + 0.4 * glow
        row += struct.pack("<3f", r, g, b)
    rows.append(bytes(row))
with open(sys.argv[1], "wb") as f:
    f.write(b"PF\n%d %d\n-1.0\n" % (w, h))
    f.writelines(rows)
PY

export DISPLAY=":$((90 + RANDOM % 100))"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
export GDK_BACKEND=x11 NO_AT_BRIDGE=1

# The window whose title is $1 once it is on screen, as an X id.
window_named() {
  local id=""
  for _ in $(seq 150); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "screenshots: no window \"$1\"" >&2; exit 1; }
  echo "$id"
}

# Grabs the window $1 with its frame into $2, scaled by $3 and quantised.
grab() {
  local id="$1" file="$2" scale="$3" frame
  frame="$(xwininfo -id "$id" -tree | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
  [ -n "$frame" ] && [ "$frame" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] || frame="$id"
  import -window "$frame" "$work/grab.png"
  convert "$work/grab.png" -resize "$scale" -strip "$work/scaled.png"
  pngquant --force --quality 60-85 --output "$file" "$work/scaled.png"
}

mkdir -p "$out"
# A first start opens the configuration before anything else; its second
# page's button lies at 160, 9 of the client area. The program is ended
# there, so it writes no settings.
(cd "$work/first" && exec ./lanterra) >"$work/first.log" 2>&1 &
program_pid=$!
config_window="$(window_named "Lanterra Config")"
sleep "${SCREENSHOT_SETTLE:-4}"
grab "$config_window" "$out/config-general.png" 100%
xdotool mousemove --window "$config_window" 167 16 click 1 mousemove --window "$config_window" 300 560
sleep "${SCREENSHOT_SETTLE:-4}"
grab "$config_window" "$out/config-maps.png" 100%
kill "$program_pid" && wait "$program_pid" 2>/dev/null || true
program_pid=""

# The import opens on the panorama named on the command line; once its
# pictures are made, Return exports the set and the main window opens it.
(cd "$work/program" && exec ./lanterra "$work/harbour_evening.pfm") >"$work/program.log" 2>&1 &
program_pid=$!
import_window="$(window_named "HDR to Qavel")"
sleep "${SCREENSHOT_SETTLE:-4}"
grab "$import_window" "$out/import.png" 75%
xdotool windowactivate --sync "$import_window" key Return
main_window="$(window_named "Lanterra.*")"
sleep "${SCREENSHOT_SETTLE:-4}"
# The environment page: its page button lies at 10, 230 of the client area.
xdotool mousemove --window "$main_window" 40 260 click 1 mousemove --window "$main_window" 700 560
sleep "${SCREENSHOT_SETTLE:-4}"
grab "$main_window" "$out/main-window.png" 75%
# The browser (Alt-B) on the collection the import wrote into; Down selects
# its first set, so its details and buttons show, and its "EV" tile (at 446,
# 355 of the client area) shows the environment map with the two view buttons.
xdotool windowactivate --sync "$main_window" key alt+b
browser_window="$(window_named "Browse")"
sleep "${SCREENSHOT_SETTLE:-4}"
xdotool windowactivate --sync "$browser_window" key Down
sleep 1
xdotool mousemove --window "$browser_window" 460 373 click 1 mousemove --window "$browser_window" 620 450
sleep "${SCREENSHOT_SETTLE:-4}"
grab "$browser_window" "$out/browser.png" 100%
ls -l "$out"
