#!/usr/bin/env bash
# Whole installs on emulated machines, each compared with its expected dump.
#
#   tests/matrix/run-matrix.sh SETUP_SIM MKMEDIUM [--update] [--work DIR] [CASE...]
#
# For each case of cases.txt (or each CASE named): a medium from the payload tree and the
# case's Setup.ini, a new machine of the case's kind with the medium as D:, the case's walk
# through the wizard to Finish, and `setup-sim dump --drives C` of the machine compared with
# expected/CASE.dump; a difference fails the case and is printed as a unified diff. --update
# writes the dumps into expected/ instead, for review before they are committed. The machines
# stay in the work folder (default: a temporary one, removed at the end).
set -euo pipefail
matrix=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$matrix/../.." && pwd)
. "$matrix/matrix-lib.sh"

usage() {
  echo "usage: run-matrix.sh SETUP_SIM MKMEDIUM [--update] [--work DIR] [CASE...]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
sim=$(realpath "$1")
mkmedium=$(realpath "$2")
shift 2
update=0
work=
cases=()
while [ $# -gt 0 ]; do
  case $1 in
    --update) update=1; shift ;;
    --work) [ $# -ge 2 ] || usage; work=$2; shift 2 ;;
    --*) usage ;;
    *) cases+=("$1"); shift ;;
  esac
done
[ -x "$sim" ] && [ -x "$mkmedium" ] || usage
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <(matrix_case_names)

matrix_make_tree "$work/tree"
failed=()
for name in "${cases[@]}"; do
  matrix_load_case "$name"
  dir=$work/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  matrix_make_medium "$work/tree" "$dir/medium" "$mkmedium"
  matrix_make_scenario "$dir/case.scn"
  mapfile -t drive < <(matrix_drive_options)
  "$sim" new "$dir/pc" --arch "$case_arch" --platform "$case_platform" --medium "$dir/medium" \
    ${drive[@]+"${drive[@]}"} >/dev/null
  if ! "$sim" run "$dir/pc" --script "$dir/case.scn" >"$dir/transcript" 2>&1; then
    echo "FAILED $name: the walk did not pass:" >&2
    cat "$dir/transcript" >&2
    failed+=("$name")
    continue
  fi
  "$sim" dump "$dir/pc" --drives C >"$dir/actual.dump"
  expected=$matrix/expected/$name.dump
  if [ $update = 1 ]; then
    cp "$dir/actual.dump" "$expected"
    echo "wrote $expected"
  elif [ ! -f "$expected" ]; then
    echo "FAILED $name: no expected dump $expected (make it with --update, then read it)" >&2
    failed+=("$name")
  elif ! diff -u --label "expected/$name.dump" --label "$name: the machine after the run" \
    "$expected" "$dir/actual.dump"; then
    failed+=("$name")
  else
    echo "passed $name"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
