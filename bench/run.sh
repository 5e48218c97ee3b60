#!/bin/sh
# Builds the benchmark and its medium builder in build/bench (optimised) and runs it.
#   bench/run.sh [--wine] [--shapes AB] [--runs N] [--work DIR] [--seed N]
# --wine also builds the Windows program (in build/bench-w32) and measures it under Wine in the
# same run, on a prefix of its own (SETUP_WINEPREFIX, by default build/bench-wine/prefix).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${SETUP_BENCH_BUILD:-$root/build/bench}"
wine=
if [ "$1" = "--wine" ]; then
  wine=1
  shift
fi
cmake --preset native -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target setup_bench mkmedium
if [ -z "$wine" ]; then
  exec "$build/bench/setup_bench" "$@"
fi

win32="${SETUP_BENCH_WIN32_BUILD:-$root/build/bench-w32}"
cmake --preset win32 -B "$win32" >/dev/null
cmake --build "$win32" -j"$(nproc)" --target setup_bench_win32
export SETUP_WINEPREFIX="${SETUP_WINEPREFIX:-$root/build/bench-wine/prefix}"
export WINEPREFIX="$SETUP_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Makes the prefix on first use; the program without arguments only prints its usage.
"$root/tools/wine-run.sh" "$win32/bench/setup_bench_win32.exe" >/dev/null 2>&1 || true
# One server for all the measurements, so that none pays for its start (nor has the prefix's
# services starting beside it); the server of the first start ends before, and this one with
# the benchmark.
wineserver -w
wineserver -p
trap 'wineserver -k' EXIT
"$build/bench/setup_bench" --wine "$win32/bench/setup_bench_win32.exe" "$@"
