#!/usr/bin/env bash
# Builds both targets and runs every test: the native unit and scenario tests, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

for preset in native asan win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

# One display for every Wine test of this run.
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    if kill -0 "$xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; break; fi
    xvfb_pid=
  done
fi
export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}

status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset asan -j "$jobs" || status=1
ctest --preset win32 -j 4 || status=1
exit $status
