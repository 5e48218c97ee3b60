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
# A Wine test mostly waits (for the setup's windows and its pauses, for Wine to start), using
# a third of a core or so: twice as many run side by side as there are cores.
wine_jobs=$((jobs * 2))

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
  echo "test-all.sh: time per group ($jobs jobs, $wine_jobs for the Wine tests; minutes:seconds):"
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

# The templates that the Wine tests' prefixes are copied from are made during the builds.
templates=$top/build/win32/wine-templates
export SETUP_WINE_TEMPLATE=$templates/win32/prefix SETUP_WINE_TEMPLATE64=$templates/win64/prefix
mkdir -p "$templates"
(. "$top/tools/wine-env.sh" && wine_env_make_templates) >"$templates/make.log" 2>&1 </dev/null &
templates_pid=$!
trap 'wait "$templates_pid" || true; print_times' EXIT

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
  wait "$templates_pid" || true
  print_times
}
trap cleanup EXIT
. "$top/tools/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  wine_env_xvfb 90 120 || echo "test-all.sh: no free X display; GUI tests get their own" >&2
fi
# The prefix of the Wine tests that have none of their own (a copy of the template, too).
export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}

status=0
group "native tests" ctest --preset native -j "$jobs" || status=1
group "asan tests" ctest --preset asan -j "$jobs" || status=1
group "fuzz tests" ctest --preset fuzz -j "$jobs" || status=1
group "wine tests" ctest --preset win32 -j "$wine_jobs" || status=1
exit $status
