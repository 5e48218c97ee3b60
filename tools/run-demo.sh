#!/usr/bin/env bash
# Runs the setup wizard on the demo medium under Wine. Builds what it needs (the native
# mkmedium, the Windows Setup.exe and the demo programs), makes the demo medium with mkmedium,
# maps it as drive D: of the Wine prefix and starts D:\Setup.exe from it.
#
# With a display (DISPLAY set) the wizard comes up there for you to click through. Without
# one, the wizard is walked through the default scenario (demo/demo.scn, played by
# wizard-driver.exe through tools/run-scenario-wine.sh on its own Xvfb) and the screenshot of
# each window is left in a folder that the script names at the end.
#
# Environment: SETUP_NATIVE_BUILD, SETUP_WIN32_BUILD (build folders, default build/native and
# build/win32), SETUP_DEMO_MEDIUM (default build/demo-medium), SETUP_WINEPREFIX (default
# build/wine/prefix), SETUP_DEMO_SCENARIO, SETUP_DEMO_SHOTS (default build/demo-shots).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${SETUP_NATIVE_BUILD:-$top/build/native}
win32=${SETUP_WIN32_BUILD:-$top/build/win32}
medium=${SETUP_DEMO_MEDIUM:-$top/build/demo-medium}
scenario=${SETUP_DEMO_SCENARIO:-$top/demo/demo.scn}
shots=${SETUP_DEMO_SHOTS:-$top/build/demo-shots}
export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
jobs=$(nproc)

say() { echo "run-demo: $*"; }

# 0. The packages and sources the builds need; quick when everything is there.
bash "$top/tools/bootstrap.sh"

# 1. Build: the native mkmedium, then Setup.exe, the demo programs and the medium.
say "building mkmedium in $native"
[ -f "$native/CMakeCache.txt" ] || cmake --preset native -B "$native" >/dev/null
cmake --build "$native" -j "$jobs" --target mkmedium >/dev/null
say "building Setup.exe, the demo programs and the demo medium in $win32"
cmake --preset win32 -B "$win32" -DSETUP_NATIVE_MKMEDIUM="$native/tools/mkmedium/mkmedium" \
  -DSETUP_DEMO_MEDIUM="$medium" >/dev/null
cmake --build "$win32" -j "$jobs" --target demo_medium
say "the demo medium is $medium"

# 2. Without a display: the default scenario on a private Xvfb, with screenshots.
if [ -z "${DISPLAY:-}" ]; then
  driver="$win32/tools/wizard-driver/wizard-driver.exe"
  cmake --build "$win32" -j "$jobs" --target wizard-driver >/dev/null
  say "walking the wizard through $scenario"
  status=0
  "$top/tools/run-scenario-wine.sh" --setup "$medium/Setup.exe" --driver "$driver" \
    --shots "$shots" "$scenario" "$medium" || status=$?
  say "screenshots of the walk are in $shots"
  ls "$shots"
  exit $status
fi

# 3. A display: the medium as drive D: of the prefix (made on first use by wine-run.sh) and
# the wizard on it. Runs on one prefix take turns, as they share D:.
"$top/tools/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
(
  flock 8
  ln -sfn "$medium" "$WINEPREFIX/dosdevices/d:"
  say "starting D:\\Setup.exe on $DISPLAY"
  wine 'D:\Setup.exe'
) 8>"$(dirname "$WINEPREFIX")/.drive-d.lock"
