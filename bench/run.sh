#!/bin/sh
# Builds the benchmark, its medium builder and setup-sim in build/bench (optimised) and runs it.
#   bench/run.sh [--wine] [--shapes AB] [--runs N] [--work DIR] [--seed N]
# --wine also builds the Windows programs (the benchmark's, Setup.exe and wizard-driver.exe, in
# build/bench-w32), installs NSIS when makensis is missing, and measures under Wine in the same
# run, on a prefix of its own (SETUP_WINEPREFIX, by default build/bench-wine/prefix) with one
# wineserver and an Xvfb of its own (the first free display from 270 to 279). bench/README.md
# tells what it prints.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${SETUP_BENCH_BUILD:-$root/build/bench}"
wine=
if [ "$1" = "--wine" ]; then
  wine=1
  shift
fi
cmake --preset native -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target setup_bench mkmedium setup-sim
if [ -z "$wine" ]; then
  exec "$build/bench/setup_bench" "$@"
fi

win32="${SETUP_BENCH_WIN32_BUILD:-$root/build/bench-w32}"
cmake --preset win32 -B "$win32" >/dev/null
cmake --build "$win32" -j"$(nproc)" --target setup_bench_win32 Setup wizard-driver
# The peer installer's compiler, for the benchmark only.
if ! command -v makensis >/dev/null 2>&1; then
  sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nsis \
    >/dev/null
fi
export SETUP_WINEPREFIX="${SETUP_WINEPREFIX:-$root/build/bench-wine/prefix}"
export WINEPREFIX="$SETUP_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Makes the prefix on first use; the program without arguments only prints its usage.
"$root/tools/wine-run.sh" "$win32/bench/setup_bench_win32.exe" >/dev/null 2>&1 || true
# One server for all the measurements, so that none pays for its start (nor has the prefix's
# services starting beside it); the server of the first start ends before, and this one with
# the benchmark.
# The walks run on a virtual desktop, as on a Windows desktop with its window manager
# (WholeInstall.h says why).
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d bench /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v bench /d 1024x768 /f >/dev/null 2>&1
wineserver -w
wineserver -p
# The walks show windows: a display of the benchmark's own.
xvfb_pid=
for n in 270 271 272 273 274 275 276 277 278 279; do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  tries=0
  while [ ! -S "/tmp/.X11-unix/X$n" ] && [ $tries -lt 50 ] && kill -0 "$xvfb_pid" 2>/dev/null; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ -S "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
done
trap 'wineserver -k; if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; fi' EXIT
"$build/bench/setup_bench" --wine "$win32/bench/setup_bench_win32.exe" \
  --setup "$win32/src/Setup.exe" --driver "$win32/tools/wizard-driver/wizard-driver.exe" \
  --makensis "$(command -v makensis)" "$@"
