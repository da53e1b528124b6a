#!/usr/bin/env bash
# Runs one GoogleTest binary for CTest and passes only when it ran to its end:
# status 0, GoogleTest's premature-exit file removed, and a summary line that
# counts every test the binary lists for the same filter. A test that reaches
# the process's end (_Exit, exit, a signal) fails the entry whatever the status.
#   run-gtest.sh BINARY [GoogleTest flags...]
set -u
binary=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/run-gtest.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# Listed tests, disabled ones aside (GoogleTest lists them but does not run them).
"$binary" "$@" --gtest_list_tests >"$work/list" 2>"$work/list.err" || {
  cat "$work/list.err" >&2
  echo "run-gtest: $binary could not list its tests" >&2
  exit 1
}
listed=$(awk '/^[^ ]/ { suite = $1 } /^  / { if (suite !~ /^DISABLED_/ && $1 !~ /^DISABLED_/) n++ } END { print n + 0 }' "$work/list")


set -o pipefail
TEST_PREMATURE_EXIT_FILE="$work/premature" "$binary" "$@" 2>&1 | tee "$work/out"
status=$?
ran=$(sed -n 's/^\[==========\] \([0-9][0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$work/out" | tail -n 1)

if [ -e "$work/premature" ]; then
  echo "run-gtest: $binary ended before its last test (status $status); its summary is missing" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then exit "$status"; fi
if [ "${ran:-none}" != "$listed" ]; then
  echo "run-gtest: $binary ran ${ran:-no} tests of the $listed it lists" >&2
  exit 1
fi
exit 0
