#!/usr/bin/env bash
# Runs one Wine test case in a prefix and on an X display of its own, so that cases run side by
# side: drive D:, the installed products, the registry, the window focus and the wineserver
# belong to the case alone.
#
#   tools/wine-case.sh [--templates DIR] CASE_DIR COMMAND [ARG]...
#
# COMMAND runs with $SETUP_WINEPREFIX set to CASE_DIR/prefix and $SETUP_WINEPREFIX64 to
# CASE_DIR/prefix64; each prefix is made when the case first uses it, as a copy of the template
# DIR/win32/prefix or DIR/win64/prefix (default DIR: build/wine-templates), which the first
# case that needs it makes (tools/wine-env.sh). CASE_DIR is made afresh. At the end the case's
# wineservers are stopped, and its prefixes removed when COMMAND passed (kept for a look when it
# failed). Exits with COMMAND's status.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
templates=$top/build/wine-templates
while [ $# -gt 0 ]; do
  case $1 in
    --templates) templates=$(realpath -m "$2"); shift 2 ;;
    --*) echo "wine-case.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 2 ]; then
  echo "usage: wine-case.sh [--templates DIR] CASE_DIR COMMAND [ARG]..." >&2
  exit 2
fi
case_dir=$(realpath -m "$1")
shift

. "$top/tools/wine-env.sh"
export SETUP_WINEPREFIX=$case_dir/prefix SETUP_WINEPREFIX64=$case_dir/prefix64
export SETUP_WINE_TEMPLATE=$templates/win32/prefix SETUP_WINE_TEMPLATE64=$templates/win64/prefix

# Stops the servers of the case's prefixes (a run cut short may have left one behind).
stop_servers() {
  local prefix
  for prefix in "$SETUP_WINEPREFIX" "$SETUP_WINEPREFIX64"; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
}
stop_servers
rm -rf "$case_dir"
mkdir -p "$case_dir"

xvfb_pid=
cleanup() {
  stop_servers
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
wine_env_xvfb "${SETUP_CASE_DISPLAY_FIRST:-200}" "${SETUP_CASE_DISPLAY_LAST:-399}" ||
  { echo "wine-case.sh: no free X display" >&2; exit 1; }

status=0
"$@" || status=$?
cleanup
xvfb_pid=
if [ $status = 0 ]; then
  rm -rf "$SETUP_WINEPREFIX" "$SETUP_WINEPREFIX64"
else
  echo "wine-case.sh: the case's prefixes are kept in $case_dir" >&2
fi
exit $status
