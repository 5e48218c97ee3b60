#!/usr/bin/env bash
# Builds both targets and runs every test: the native unit and scenario tests, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows tests under Wine. The jobs
# follow the cores this run may use (nproc, which honours taskset). The Wine tests run side by
# side, each in a prefix and on an X display of its own (tools/wine-case.sh). At the end it
# prints how long each group took.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

# group NAME COMMAND...: runs COMMAND and notes how long it took under NAME.
group_times=()
group() {
  local name=$1 start rc=0
  shift
  start=$(date +%s.%N)
  "$@" || rc=$?
  group_times+=("$name|$start|$(date +%s.%N)|$rc")
  return $rc
}
run_start=$(date +%s.%N)
print_times() {
  local entry name start end rc
  echo "test-all.sh: time per group ($jobs jobs, minutes:seconds):"
  for entry in "${group_times[@]}" "total|$run_start|$(date +%s.%N)|0"; do
    IFS='|' read -r name start end rc <<<"$entry"
    awk -v name="$name" -v start="$start" -v end="$end" -v rc="$rc" 'BEGIN {
      t = end - start
      printf "  %-13s %3d:%04.1f%s\n", name, int(t / 60), t - 60 * int(t / 60), rc == 0 ? "" : "  (failed)"
    }'
  done
}
trap print_times EXIT

# The packages and sources both builds need; quick when everything is there.
group bootstrap bash "$top/tools/bootstrap.sh"

# (Commands are chained with &&, as set -e does not hold inside a group.)
build() {
  cmake --preset "$1" "${@:2}" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}
group "build native" build native
group "build asan" build asan
group "build fuzz" build fuzz  # clang: libFuzzer targets, each run for a short time as a test
# The Windows build makes the demo medium with the native mkmedium, for the demo walk.
build_win32() {
  build win32 -DSETUP_NATIVE_MKMEDIUM="$top/build/native/tools/mkmedium/mkmedium" &&
    cmake --build --preset win32 -j "$jobs" --target demo_medium >/dev/null
}
group "build win32" build_win32

# A display for the Wine tests that have none of their own.
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  # The servers of cases that were cut short (a case stops its own when it ends).
  local prefix
  for prefix in "$top"/build/win32/wine-cases/*/prefix "$top"/build/win32/wine-cases/*/prefix64; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  print_times
}
trap cleanup EXIT
. "$top/tools/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  wine_env_xvfb 90 120 || echo "test-all.sh: no free X display; GUI tests get their own" >&2
fi
export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}
# A prefix made for a test is a copy of the Wine cases' template.
export SETUP_WINE_TEMPLATE=$top/build/win32/wine-templates/win32/prefix
export SETUP_WINE_TEMPLATE64=$top/build/win32/wine-templates/win64/prefix

status=0
group "native tests" ctest --preset native -j "$jobs" || status=1
group "asan tests" ctest --preset asan -j "$jobs" || status=1
group "fuzz tests" ctest --preset fuzz -j "$jobs" || status=1
group "wine tests" ctest --preset win32 -j "$jobs" || status=1
exit $status
