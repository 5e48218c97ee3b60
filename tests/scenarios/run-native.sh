#!/usr/bin/env bash
# Plays a scenario on a fresh emulated machine whose drive D: is a copy of the medium folder.
# Usage: run-native.sh SETUP-SIM SCENARIO MEDIUM_DIR
set -euo pipefail
sim=$1
scenario=$2
medium=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$medium" "$work/medium"
# "# drive: E 1048576" lines: a fixed disk with that letter and exactly that much free space.
drives=()
while read -r letter bytes; do
  drives+=(--drive "$letter" --free "$letter=$bytes")
done < <(sed -n 's/^# drive: *\([A-Za-z]\) \+\([0-9]\+\) *$/\1 \2/p' "$scenario")
# The first --free replaces C:'s default, which stays.
[ ${#drives[@]} -eq 0 ] || drives=(--free C=10737418240 "${drives[@]}")
"$sim" new "$work/pc" --medium "$work/medium" ${drives[@]+"${drives[@]}"}
"$sim" run "$work/pc" --script "$scenario"
