#!/bin/sh
# Builds the benchmark and its medium builder in build/bench (optimised) and runs it.
#   bench/run.sh [--shapes AB] [--runs N] [--work DIR] [--seed N]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="${SETUP_BENCH_BUILD:-$root/build/bench}"
cmake --preset native -B "$build" -DCMAKE_BUILD_TYPE=Release -DSETUP_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target setup_bench mkmedium
exec "$build/bench/setup_bench" "$@"
