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
"$sim" new "$work/pc" --medium "$work/medium"
"$sim" run "$work/pc" --script "$scenario"
