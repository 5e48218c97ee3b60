#!/usr/bin/env bash
# One case of the install matrix in both worlds: on an emulated machine with setup-sim and
# against the real Setup.exe under Wine, each machine dumped before and after the run, and
# what the run changed in one world compared line by line with what it changed in the other.
#
#   tests/matrix/run-diff-case.sh --sim SETUP_SIM --mkmedium MKMEDIUM --prefix-dump PREFIX_DUMP
#                                 [--setup EXE] [--driver EXE] [--template PREFIX]
#                                 [--work DIR] CASE [NAME=PROGRAM]...
#
# The tree, medium and scenario are the matrix's (matrix-lib.sh); NAME=PROGRAM puts a real
# program into the tree's bin folder for both worlds, since under Wine the finish starts one.
# A case of a 32-bit machine runs in $SETUP_WINEPREFIX, one of a 64-bit machine in
# $SETUP_WINEPREFIX64 under WOW64: that prefix must be the case's own, as the run installs
# into it. With --template it is made afresh as a copy of the template PREFIX (of the case's
# kind, made first when missing), and removed again when the case passed. The user's folders that Wine links to the host's home are
# made folders of the prefix, and Wine's menu builder is switched off, so that nothing of the
# run reaches the host; a 64-bit prefix gets the SysWOW64\drivers folder that Windows has.
#
# The changes are `prefix-dump changes` of the two dumps, with the resources of every program
# the run rewrote (`prefix-dump resources`); the differences between Windows and Wine listed
# in DIFFERENCES.md are taken out by its filters; any other difference fails the case,
# printed as a unified diff. The 9x family has no Wine world: its cases run on the
# emulated machine only and pass when the walk did.
set -euo pipefail
matrix=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$matrix/../.." && pwd)
. "$matrix/matrix-lib.sh"
. "$top/tools/drive-paths.sh"

usage() {
  echo "usage: run-diff-case.sh --sim SETUP_SIM --mkmedium MKMEDIUM --prefix-dump PREFIX_DUMP [--setup EXE] [--driver EXE] [--template PREFIX] [--work DIR] CASE [NAME=PROGRAM]..." >&2
  exit 2
}
sim= mkmedium= prefix_dump= template= work=
driver_exe=${WIZARD_DRIVER:-$top/build/win32/tools/wizard-driver/wizard-driver.exe}
runner_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --sim) sim=$(realpath "$2"); shift 2 ;;
    --mkmedium) mkmedium=$(realpath "$2"); shift 2 ;;
    --prefix-dump) prefix_dump=$(realpath "$2"); shift 2 ;;
    --setup | --driver) runner_options+=("$1" "$(realpath "$2")")
      [ "$1" = --setup ] || driver_exe=$(realpath "$2")
      shift 2 ;;
    --template) template=$(realpath -m "$2"); shift 2 ;;
    --work) work=$(realpath -m "$2"); shift 2 ;;
    --*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] && [ -n "$sim" ] && [ -n "$mkmedium" ] && [ -n "$prefix_dump" ] || usage
name=$1
shift
matrix_load_case "$name"
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
rm -rf "$work"
mkdir -p "$work"
matrix_make_tree "$work/tree" "$@"
matrix_make_medium "$work/tree" "$work/medium" "$mkmedium"
matrix_make_scenario "$work/$name.scn"

# The filters of DIFFERENCES.md for world $1 (sim or wine), as sed arguments.
filters() {
  local world=$1 rule
  local -a args=()
  while IFS= read -r rule; do
    args+=(-e "$rule")
  done < <(sed -n -e "s/^filter \\(both\\|$world\\) //p" "$matrix/DIFFERENCES.md")
  sed -E ${args[@]+"${args[@]}"}
}

# Appends to the changes $1 the resources of every program the run rewrote (a program file
# among the changes with a time within the run), read from the world's C: drive folder $2:
# each world's resource writer lays a program out in its own way, but what it holds must be
# the same.
append_resources() {
  local changes=$1 drive=$2 path
  echo "[resources]" >>"$changes"
  { grep -E '^\+file .*\.([eE][xX][eE]|[dD][lL][lL]) size=[0-9]+ time=<run> ' "$changes" || true; } |
    sed -E 's/^\+file (.*) size=[0-9]+ time=<run> .*/\1/' | while IFS= read -r path; do
      "$prefix_dump" resources "$(drive_host_path "$drive" "$path")" "$path"
    done >>"$changes.resources"
  cat "$changes.resources" >>"$changes"
  rm -f "$changes.resources"
}

# The emulated machine; its virtual clock starts at setup-sim's default and moves only by the
# setup's pauses, well within a day.
mapfile -t drive < <(matrix_drive_options)
"$sim" new "$work/pc" --arch "$case_arch" --platform "$case_platform" --medium "$work/medium" \
  ${drive[@]+"${drive[@]}"} >/dev/null
"$sim" dump "$work/pc" --drives C >"$work/sim.before"
if ! "$sim" run "$work/pc" --script "$work/$name.scn" >"$work/sim.transcript" 2>&1; then
  echo "FAILED $name: the walk did not pass on the emulated machine:" >&2
  cat "$work/sim.transcript" >&2
  exit 1
fi
"$sim" dump "$work/pc" --drives C >"$work/sim.after"
"$prefix_dump" changes "$work/sim.before" "$work/sim.after" \
  --run 2024-01-01T00:00:00Z 2024-01-02T00:00:00Z >"$work/sim.changes"
append_resources "$work/sim.changes" "$work/pc/drives/C"
filters sim <"$work/sim.changes" >"$work/sim.compared"
if [ "$case_platform" != nt ]; then
  echo "$name: the 9x family runs on the emulated machine only"
  exit 0
fi

. "$top/tools/wine-env.sh"
# No menu entries of the host for the links the setup makes.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
case $case_arch in
  x86) make_prefix=wine_env_prefix; prefix=${SETUP_WINEPREFIX:-} ;;
  x64) make_prefix=wine_env_prefix64; prefix=${SETUP_WINEPREFIX64:-} ;;
  *) echo "run-diff-case.sh: no prefix for architecture $case_arch" >&2; exit 2 ;;
esac
[ -n "$prefix" ] || { echo "run-diff-case.sh: the case's prefix is not named" >&2; exit 2; }
if [ -n "$template" ]; then
  case $case_arch in
    x86) SETUP_WINEPREFIX=$template $make_prefix ;;
    x64) SETUP_WINEPREFIX64=$template $make_prefix ;;
  esac
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
  cp -a "$template" "$prefix"
  made_prefix=$prefix
fi
$make_prefix
export SETUP_WINEPREFIX=$WINEPREFIX
for link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$link" ] && [[ "$(realpath -m "$link")" != "$WINEPREFIX"/* ]]; then
    rm "$link"
    mkdir "$link"
  fi
done
# Windows has a drivers folder in SysWOW64, where the legacy driver's copy goes under WOW64;
# Wine's 64-bit prefix has none.
[ "$case_arch" != x64 ] || mkdir -p "$WINEPREFIX/drive_c/windows/syswow64/drivers"
# The first 32-bit program of a new prefix makes keys of Wine's own (RunServices under
# WOW6432Node in a 64-bit one): one started before the first dump keeps them out of the run.
wine "$driver_exe" >/dev/null 2>&1 || true
wineserver -w
"$prefix_dump" state "$WINEPREFIX" >"$work/wine.before"
first=$(date -u -d "@$(($(date +%s) - 2))" +%FT%TZ)
status=0
bash "$top/tools/run-scenario-wine.sh" ${runner_options[@]+"${runner_options[@]}"} \
  --shots "$work/shots" --events "$work/events.log" "$work/$name.scn" "$work/medium" \
  >"$work/wine.transcript" 2>&1 || status=$?
last=$(date -u -d "@$(($(date +%s) + 2))" +%FT%TZ)
# The registry files are current once the prefix's server has ended.
wineserver -w
if [ $status != 0 ]; then
  echo "FAILED $name: the walk did not pass under Wine:" >&2
  cat "$work/wine.transcript" >&2
  exit 1
fi
"$prefix_dump" state "$WINEPREFIX" --events "$work/events.log" >"$work/wine.after"
"$prefix_dump" changes "$work/wine.before" "$work/wine.after" --run "$first" "$last" \
  >"$work/wine.changes"
append_resources "$work/wine.changes" "$WINEPREFIX/drive_c"
filters wine <"$work/wine.changes" >"$work/wine.compared"
if ! diff -u --label "$name on the emulated machine" --label "$name under Wine" \
  "$work/sim.compared" "$work/wine.compared"; then
  echo "FAILED $name: the worlds differ (work folder $work)" >&2
  exit 1
fi
# A prefix copied for the case goes when the case passed; one that differs stays for a look.
[ -z "${made_prefix:-}" ] || rm -rf "$made_prefix"
echo "$name: the same changes in both worlds ($(grep -c '^[+-]' "$work/wine.compared") lines)"
