#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite through CTest; then runs it a
# second time in build-asan/ under the address and undefined-behaviour
# sanitizers and runs the fuzz targets. LANTERRA_QUICK=1 stops after the first
# pass (for developers; CI always runs everything).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$top/tools/setup.sh"
build="${LANTERRA_BUILD_DIR:-$top/build}"
jobs="${LANTERRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
run_ctest() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$1" --output-on-failure -j "$jobs"
  else
    ctest --test-dir "$1" --output-on-failure -j "$jobs"
  fi
}
export GDK_BACKEND=x11
failed=()
run_ctest "$build" || failed+=("tests")
times="set-up, build and tests ${SECONDS} s"

if [ "${LANTERRA_QUICK:-0}" != 1 ]; then
  asan="${LANTERRA_ASAN_BUILD_DIR:-$top/build-asan}"
  echo "== Sanitizer pass in $asan"
  start=$SECONDS
  if cmake -S "$top" -B "$asan" -DLANTERRA_SANITIZE=ON -DLANTERRA_BENCH=OFF >/dev/null &&
    cmake --build "$asan" -j "$jobs"; then
    run_ctest "$asan" || failed+=("sanitizer tests")
  else
    failed+=("sanitizer build")
  fi
  times+=", sanitizer pass $((SECONDS - start)) s"
  echo "== Fuzzing"
  start=$SECONDS
  "$top/tools/run-fuzzers.sh" || failed+=("fuzzing")
  times+=", fuzzing $((SECONDS - start)) s"
fi
echo "Times: $times"

if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
