#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/, clang's libFuzzer) into build-fuzz/ and runs
# each for a fixed time from its seed corpus (the image loader's seeds are
# written by fuzz_image_seeds into build-fuzz/seeds/). Fails on any crash,
# hang, leak or sanitizer report; the input that caused it is kept in
# build-fuzz/artifacts/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LANTERRA_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${LANTERRA_FUZZ_SECONDS:-30}"
jobs="${LANTERRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
targets=(set_file config_file text_value decimal_value number_value colour_value sun_colour_value kml
  set_summary image_file)

cmake -S "$top/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/artifacts" "$build/logs"
rm -rf "$build/seeds/image_file"
mkdir -p "$build/seeds/image_file"
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz_image_seeds" "$build/seeds/image_file"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# New inputs go to the build folder's corpus; the seeds, in the repository or
# written above, are only read.
run_one() {
  local t="$1"
  mkdir -p "$build/corpus/$t"
  local seeds=()
  for d in "$top/fuzz/corpus/$t" "$build/seeds/$t"; do
    if [ -d "$d" ]; then seeds+=("$d"); fi
  done
  local rc=0
  "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "${seeds[@]}" \
    >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}

running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=0
for t in "${targets[@]}"; do
  rc="$(cat "$build/logs/$t.rc")"
  done_line="$(grep -E '^Done [0-9]+ runs' "$build/logs/$t.log" | tail -n 1 || true)"
  if [ "$rc" = 0 ] && [ -n "$done_line" ]; then
    echo "fuzz_$t: $done_line, no finding"
  else
    failed=1
    echo "fuzz_$t: FAILED (exit $rc), log $build/logs/$t.log:"
    report="$(grep -E -A40 'ERROR:|runtime error|property failed|Test unit written|deadly signal|timeout|out-of-memory' \
      "$build/logs/$t.log" | head -n 60 || true)"
    if [ -n "$report" ]; then echo "$report"; else tail -n 40 "$build/logs/$t.log"; fi
  fi
done
exit "$failed"
