#!/usr/bin/env bash
# Builds both targets and runs every test: the native unit and scenario tests, the same under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows tests under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

# The packages and sources both builds need; quick when everything is there.
bash "$top/tools/bootstrap.sh"

for preset in native asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# The Windows build makes the demo medium with the native mkmedium, for the demo walk.
cmake --preset win32 -DSETUP_NATIVE_MKMEDIUM="$top/build/native/tools/mkmedium/mkmedium" >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --build --preset win32 -j "$jobs" --target demo_medium >/dev/null

# One display for every Wine test of this run.
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${WINEPREFIX:-}" ] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
. "$top/tools/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  wine_env_xvfb 90 120 || echo "test-all.sh: no free X display; GUI tests get their own" >&2
fi
export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}

status=0
ctest --preset native -j "$jobs" || status=1
ctest --preset asan -j "$jobs" || status=1
ctest --preset win32 -j 4 || status=1
exit $status
