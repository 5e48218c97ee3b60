#!/usr/bin/env bash
# compare-probes.sh NATIVE_PROBE WINDOWS_PROBE WINE_RUNNER
# Runs a native probe and its Windows twin (under Wine) and fails unless their outputs are
# byte-identical. Outputs are blocks that start with "case NAME"; for every block that differs
# it prints the case name, what Wine gave (expected) and what the emulated platform gave (seen).
set -euo pipefail
native=$1
windows=$2
runner=$3

. "$(dirname "$0")/probes.sh"
need_probes "$native" "$windows"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$native" >"$work/seen"; then
  echo "native probe failed: $native" >&2
  exit 1
fi
if ! "$runner" "$windows" >"$work/expected" 2>"$work/wine-stderr"; then
  echo "Windows probe failed under Wine: $windows" >&2
  cat "$work/wine-stderr" >&2
  exit 1
fi
if [ ! -s "$work/expected" ]; then
  echo "Windows probe printed nothing" >&2
  exit 1
fi

cases=$(grep -c '^case ' "$work/expected" || true)
if cmp -s "$work/expected" "$work/seen"; then
  echo "$cases cases agree"
  exit 0
fi

awk '
  FNR == 1 { side++ }
  /^case / { name = substr($0, 6); if (side == 1) order[++count] = name; known[name] = 1 }
  { block[side, name] = block[side, name] $0 "\n" }
  END {
    for (i = 1; i <= count; i++) {
      name = order[i]
      if (block[1, name] != block[2, name]) {
        printf "MISMATCH in case \"%s\"\n--- expected (Wine):\n%s--- seen (ours):\n%s\n", \
               name, block[1, name], block[2, name]
      }
    }
    for (name in known) {
      if (!((1, name) in block)) printf "case \"%s\" only in ours\n", name
    }
  }' "$work/expected" "$work/seen"
echo "the emulated profile functions and Wine disagree (of $cases cases)" >&2
exit 1
