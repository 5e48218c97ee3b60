#!/usr/bin/env bash
# Plays a scenario against the real Setup.exe under Wine and saves a screenshot each time a
# window line holds.
#
#   tools/run-scenario-wine.sh [--setup EXE] [--driver EXE] [--shots DIR] [--events FILE]
#                              SCENARIO [MEDIUM_DIR]
#
# The medium folder (default: none, an empty medium) is copied with Setup.exe into a fresh
# folder, which becomes drive D: of the project's Wine prefix (build/wine/prefix, or
# $SETUP_WINEPREFIX; made on first use). Setup.exe and wizard-driver.exe default to the win32
# build. The run has its own Xvfb display and a Wine virtual desktop on it (so that window
# frames and captions are drawn); the screenshots go to build/wine/shots/NAME (or --shots
# DIR), named NN-ID.png in the order the window lines held, NN-message.png for each message
# box answered, NN-browse.png when a browse line held, and NN-failed.png when a line failed.
# SETUP_DISPLAY_FIRST and SETUP_DISPLAY_LAST bound the X displays it tries (100 to 199).
# With --events the driver writes the setup's shell, INF and restart calls to FILE as event
# lines, and performs no restart. Exits with the driver's result (0 when it passed). Runs on
# one prefix take turns, as they share D:.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
setup_exe=${SETUP_EXE:-$top/build/win32/src/Setup.exe}
driver_exe=${WIZARD_DRIVER:-$top/build/win32/tools/wizard-driver/wizard-driver.exe}
shots=
events=()
while [ $# -gt 0 ]; do
  case $1 in
    --setup) setup_exe=$2; shift 2 ;;
    --driver) driver_exe=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    --events) events=(--events "$2"); shift 2 ;;
    --*) echo "run-scenario-wine.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: run-scenario-wine.sh [--setup EXE] [--driver EXE] [--shots DIR] [--events FILE] SCENARIO [MEDIUM_DIR]" >&2
  exit 2
fi
scenario=$(realpath "$1")
medium=${2:-}
for f in "$scenario" "$setup_exe" "$driver_exe"; do
  [ -f "$f" ] || { echo "run-scenario-wine.sh: $f not found" >&2; exit 2; }
done
[ -z "$medium" ] || [ -d "$medium" ] || { echo "run-scenario-wine.sh: $medium is no folder" >&2; exit 2; }
name=$(basename "$scenario" .scn)
# Wine's desktop process complains when its display goes away at the end; nothing else.
exec 2> >(grep -v --line-buffered '^X connection to .* broken' >&2)
shots=${shots:-$top/build/wine/shots/$name}

. "$top/tools/wine-env.sh"
wine_env_prefix

work=$(mktemp -d "$(dirname "$WINEPREFIX")/scenario.XXXXXX")
xvfb_pid=
# "# drive: E 1048576" lines of the scenario: a drive with exactly that much free space, a
# tmpfs of that size (which needs the right to mount, as root has).
drive_lines=$(sed -n 's/^# drive: *\([A-Za-z]\) \+\([0-9]\+\) *$/\1 \2/p' "$scenario" | tr 'A-Z' 'a-z')
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  local letter bytes
  while read -r letter bytes; do
    [ -n "$letter" ] || continue
    [ "$(readlink "$WINEPREFIX/dosdevices/$letter:" 2>/dev/null)" = "$work/drive-$letter" ] &&
      rm -f "$WINEPREFIX/dosdevices/$letter:"
    mountpoint -q "$work/drive-$letter" && umount "$work/drive-$letter"
  done <<<"$drive_lines"
  [ "$(readlink "$WINEPREFIX/dosdevices/d:" 2>/dev/null)" = "$work/medium" ] &&
    rm -f "$WINEPREFIX/dosdevices/d:"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/medium"
# With the files' times, which the setup copies with some of them.
[ -n "$medium" ] && cp -R --preserve=timestamps "$medium/." "$work/medium/"
cp "$setup_exe" "$work/medium/Setup.exe"
rm -rf "$shots"
mkdir -p "$shots"

wine_env_xvfb "${SETUP_DISPLAY_FIRST:-100}" "${SETUP_DISPLAY_LAST:-199}" || { echo "run-scenario-wine.sh: no free X display" >&2; exit 1; }

# The Windows path of a host path, through drive Z:, which a prefix maps to / (winepath would
# start Wine for each path).
[ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] || { echo "run-scenario-wine.sh: drive Z: is not /" >&2; exit 1; }
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# Answers the driver's screenshot requests until it ends.
serve_shots() {
  local req png
  for req in "$shots"/*.req; do
    [ -e "$req" ] || continue
    png=${req%.req}.png
    [ -e "$png" ] && continue
    import -window root -display "$DISPLAY" "$png.tmp.png" 2>/dev/null && mv "$png.tmp.png" "$png"
    rm -f "$req"
  done
}

status=0
(
  # Drive D: belongs to one run at a time.
  flock 8
  ln -sfn "$work/medium" "$WINEPREFIX/dosdevices/d:"
  while read -r letter bytes; do
    [ -n "$letter" ] || continue
    mkdir -p "$work/drive-$letter"
    mount -t tmpfs -o "size=$bytes" tmpfs "$work/drive-$letter" || {
      echo "run-scenario-wine.sh: cannot mount a drive of $bytes bytes for $letter: (needs root)" >&2
      exit 1
    }
    ln -sfn "$work/drive-$letter" "$WINEPREFIX/dosdevices/$letter:"
  done <<<"$drive_lines"
  # A virtual desktop, so that Wine draws the windows' frames and captions itself.
  wine explorer "/desktop=scenario,1024x768" "$(windows_path "$driver_exe")" \
    --shots "$(windows_path "$shots")" ${events[@]+"${events[0]}" "$(windows_path "${events[1]}")"} \
    'D:\Setup.exe' "$(windows_path "$scenario")" \
    > >(tee "$work/transcript") 2>"$work/stderr" &
  driver_pid=$!
  while kill -0 "$driver_pid" 2>/dev/null; do
    serve_shots
    sleep 0.2
  done
  wait "$driver_pid" || true
) 8>"$(dirname "$WINEPREFIX")/.drive-d.lock"
serve_shots
# The desktop does not pass the driver's exit status on; its last line does.
sleep 0.2
[ "$(tail -n 1 "$work/transcript" 2>/dev/null | tr -d '\r')" = passed ] || status=1
cat "$work/stderr" >&2
rm -f "$shots"/*.req
echo "screenshots: $shots"
exit $status
