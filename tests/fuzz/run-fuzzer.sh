#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEEDS WORKDIR SECONDS: runs a fuzz target for a fixed time from its
# seeds, with a fresh scratch corpus and the crashing inputs kept in WORKDIR. The seed of the
# mutations is fixed, so that a run tries the inputs a longer run with the same seed has tried
# before it: the suite's result does not depend on luck.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
exec "$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$seeds"
