#!/usr/bin/env bash
# The branded demo medium with one value of [OEM] Update, installed by the demo walk and checked
# where it was installed: each [Icon] program's icon group 1 and icon image 1 (language neutral)
# against the first image of its icon file, the icon location of each link, which icon copies
# and temporary icons are left in bin, and, under Wine, that the updated programs still start
# and show their windows.
#
#   demo/brand/check-brand.sh native --sim SETUP-SIM [COMMON...] UPDATE
#   demo/brand/check-brand.sh wine --setup EXE --driver EXE [COMMON...] UPDATE
#   COMMON: --mkmedium MKMEDIUM --cmake CMAKE --bin 'DemoProg.exe|DemoTool.exe|...' --work DIR
#
# The medium is made here: demo/LayoutTree.cmake lays out the demo tree with the programs of
# --bin (they must be program files: their icons are replaced), mkmedium builds it with
# demo/brand/Setup.ini.in and the brand icons, and checks it. Natively the walk runs on a fresh
# emulated machine, whose dump gives the links' fields; under Wine it runs in the project's
# prefix ($SETUP_WINEPREFIX, default build/wine/prefix) through tools/run-scenario-wine.sh,
# after what an earlier run left there is removed, and lnkinfo reads the links.
set -euo pipefail
brand=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$brand/../.." && pwd)
. "$top/tools/drive-paths.sh"

world=${1:-}
shift || true
sim= mkmedium= cmake_command= bin_files= work=
runner_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --sim) sim=$(realpath "$2"); shift 2 ;;
    --setup | --driver) runner_options+=("$1" "$(realpath "$2")"); shift 2 ;;
    --mkmedium) mkmedium=$(realpath "$2"); shift 2 ;;
    --cmake) cmake_command=$2; shift 2 ;;
    --bin) bin_files=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --*) echo "check-brand.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
update=${1:-}
usage="usage: check-brand.sh native|wine [--sim SIM | --setup EXE --driver EXE] --mkmedium MK --cmake CMAKE --bin LIST --work DIR UPDATE"
case $world in native | wine) ;; *) echo "$usage" >&2; exit 2 ;; esac
[ -n "$mkmedium" ] && [ -n "$cmake_command" ] && [ -n "$bin_files" ] && [ -n "$work" ] &&
  [[ $update =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
[ "$world" = wine ] || [ -n "$sim" ] || { echo "$usage" >&2; exit 2; }

failures=0
fail() {
  echo "FAILED brand update $update: $*" >&2
  failures=$((failures + 1))
}

# The medium: the demo tree with these programs, the template with Update filled in and the
# brand icons beside it.
rm -rf "$work"
mkdir -p "$work/template"
"$cmake_command" "-DTREE=$work/tree" "-DPAYLOAD=$top/demo/payload" \
  "-DICON=$top/resources/assets/app.ico" "-DBIN_FILES=$bin_files" -P "$top/demo/LayoutTree.cmake"
sed -e "s/@UPDATE@/$update/" "$brand/Setup.ini.in" >"$work/template/Setup.ini"
cp "$brand"/*.ico "$work/template/"
"$mkmedium" build "$work/tree" "$work/medium" --ini "$work/template/Setup.ini" >/dev/null
"$mkmedium" check "$work/medium" || { echo "check-brand.sh: the medium has errors" >&2; exit 1; }

scenario=$top/demo/demo.scn
install_dir='C:\Program Files\Demo Programmer'
bin="$install_dir\\bin"

if [ "$world" = native ]; then
  "$sim" new "$work/pc" --medium "$work/medium" >/dev/null
  "$sim" run "$work/pc" --script "$scenario"
  "$sim" dump "$work/pc" --drives C >"$work/dump.txt"
  drive_c=$work/pc/drives/C
  # The path of the link of a name in the dump.
  find_link() {
    grep -F "\\$1 target=" "$work/dump.txt" | grep '^link ' | sed -e 's/^link \(.*\) target=.*/\1/' | head -n 1
  }
  # The dump quotes texts ("PATH",INDEX); the paths here need no escapes.
  link_icon() {
    grep -F "link $1 target=" "$work/dump.txt" | sed -n 's/.* icon="\(.*\)",\([-0-9]*\) show=.*/\1,\2/p' | head -n 1
  }
  desktop=$(dirname "$(find_link 'Demo Tool.lnk' | tr '\\' /)" | tr / '\\')
  programs_folder=$(dirname "$(dirname "$(find_link 'Uninstall.lnk' | tr '\\' /)")" | tr / '\\')
else
  . "$top/tools/wine-env.sh"
  wine_env_prefix
  export SETUP_WINEPREFIX=$WINEPREFIX
  drive_c=$WINEPREFIX/drive_c
  shell_folder() {
    wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v "$1" 2>/dev/null |
      tr -d '\r' | sed -n "s/^ *$1 \+REG_SZ \+//p"
  }
  desktop=$(shell_folder Desktop)
  programs_folder=$(shell_folder Programs)
fi
[ -n "$desktop" ] && [ -n "$programs_folder" ] || { echo "check-brand.sh: no Desktop or Programs folder" >&2; exit 1; }

# The host path of a Windows path on C:.
host_path() { drive_host_path "$drive_c" "$1"; }

main_links=("$desktop\\Demo Programmer.lnk" "$programs_folder\\Demo Programmer\\Demo Programmer.lnk")
tool_link="$desktop\\Demo Tool.lnk"

if [ "$world" = wine ]; then
  # What an earlier run left: the installed folder and the links.
  rm -rf "$(host_path "$install_dir")" "$(host_path "$programs_folder\\Demo Programmer")"
  for link in "${main_links[@]}" "$tool_link"; do rm -f "$(host_path "$link")"; done
  bash "$top/tools/run-scenario-wine.sh" ${runner_options[@]+"${runner_options[@]}"} \
    --shots "$work/shots" "$scenario" "$work/medium"
  link_icon() {
    local host fields
    host=$(host_path "$1")
    [ -f "$host" ] || return 0
    fields=$(lnkinfo "$host" 2>/dev/null)
    printf '%s,%s\n' "$(sed -n 's/^[[:space:]]*Icon location[[:space:]]*: //p' <<<"$fields" | head -n 1)" \
      "$(sed -n 's/^[[:space:]]*Icon index[[:space:]]*: //p' <<<"$fields" | head -n 1)"
  }
fi

# Little-endian numbers of a file.
u32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
# The icon group and image that a program gets from the icon file $1: the group directory of
# one entry (the first twelve bytes of the file's first entry, then image number 1) and the
# first image's bytes, with biSizeImage 0 when $2 is "temporary" (a temporary icon's images
# are written so).
expected_resources() {
  local ico=$1 size offset
  size=$(u32 "$ico" 14)
  offset=$(u32 "$ico" 18)
  { printf '\0\0\1\0\1\0'; dd if="$ico" bs=1 skip=6 count=12 status=none; printf '\1\0'; } >"$work/expected.group"
  dd if="$ico" bs=1 skip="$offset" count="$size" status=none >"$work/expected.image"
  if [ "$2" = temporary ]; then
    printf '\0\0\0\0' | dd of="$work/expected.image" bs=1 seek=20 conv=notrunc status=none
  fi
}
expect_program_icon() {
  local program=$1 ico=$2 kind=$3 host
  host=$(host_path "$bin\\$program")
  [ -f "$host" ] || { fail "$bin\\$program is missing"; return; }
  expected_resources "$ico" "$kind"
  wrestool -x -R --type=14 --name=1 --language=0 "$host" >"$work/seen.group" 2>/dev/null || true
  wrestool -x -R --type=3 --name=1 --language=0 "$host" >"$work/seen.image" 2>/dev/null || true
  cmp -s "$work/expected.group" "$work/seen.group" ||
    fail "$program: icon group 1 is [$(od -An -t x1 "$work/seen.group" | tr -s ' \n' ' ')], expected [$(od -An -t x1 "$work/expected.group" | tr -s ' \n' ' ')]"
  cmp -s "$work/expected.image" "$work/seen.image" ||
    fail "$program: icon image 1 has $(stat -c %s "$work/seen.image") bytes that are not the first image of $(basename "$ico") ($(stat -c %s "$work/expected.image") bytes, $kind)"
}
expect_link_icon() {
  local seen
  seen=$(link_icon "$1")
  # Paths are compared without regard to case, as the shell may store them either way.
  [ "${seen,,}" = "${2,,}" ] || fail "$1: icon location is \"$seen\", expected \"$2\""
}
# The icon files and temporary icons left in bin: the names given, no others.
expect_bin_icons() {
  local seen expected
  seen=$(find "$(host_path "$bin")" -maxdepth 1 -type f \( -iname 'temp*.ico' -o -iname 'brand*.ico' \) -printf '%f\n' | sort | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$seen" = "$expected" ] || fail "bin holds the icons [${seen% }], expected [${expected% }]"
}
expect_same_file() {
  cmp -s "$(host_path "$1")" "$2" || fail "$1 does not hold the bytes of $(basename "$2")"
}
# A temporary icon: the first three images of the icon file (or all of fewer), back to back
# after the directory, each without biSizeImage.
expect_temp_icon() {
  local temp=$1 ico=$2 count keep i offset size at
  count=$(od -An -t u2 -j 4 -N 2 "$ico" | tr -d ' ')
  keep=$((count < 3 ? count : 3))
  { printf '\0\0\1\0'; printf "\\$(printf '%03o' "$keep")\\0"; } >"$work/expected.ico"
  at=$((6 + 16 * keep))
  for ((i = 0; i < keep; i++)); do
    dd if="$ico" bs=1 skip=$((6 + 16 * i)) count=12 status=none >>"$work/expected.ico"
    size=$(u32 "$ico" $((6 + 16 * i + 8)))
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((at & 255)) $((at >> 8 & 255)) $((at >> 16 & 255)) $((at >> 24)))" >>"$work/expected.ico"
    at=$((at + size))
  done
  for ((i = 0; i < keep; i++)); do
    size=$(u32 "$ico" $((6 + 16 * i + 8)))
    offset=$(u32 "$ico" $((6 + 16 * i + 12)))
    dd if="$ico" bs=1 skip="$offset" count="$size" status=none >"$work/image"
    printf '\0\0\0\0' | dd of="$work/image" bs=1 seek=20 conv=notrunc status=none
    cat "$work/image" >>"$work/expected.ico"
  done
  cmp -s "$(host_path "$bin\\$temp")" "$work/expected.ico" ||
    fail "$bin\\$temp is not the first $keep images of $(basename "$ico") without biSizeImage"
}

star=$brand/brand.ico
ring=$brand/brand-tool.ico
case $update in
  0)
    # Straight from the icon files, which are also copied beside the programs.
    for program in DemoProg.exe Uninstall.exe; do expect_program_icon $program "$star" as-stored; done
    expect_program_icon DemoTool.exe "$ring" as-stored
    expect_bin_icons brand.ico brand-tool.ico
    expect_same_file "$bin\\brand.ico" "$star"
    expect_same_file "$bin\\brand-tool.ico" "$ring"
    for link in "${main_links[@]}" "$tool_link"; do expect_link_icon "$link" "$bin\\brand.ico,0"; done
    ;;
  *)
    for program in DemoProg.exe Uninstall.exe; do expect_program_icon $program "$star" temporary; done
    expect_program_icon DemoTool.exe "$ring" temporary
    if [ "$update" = 1 ]; then
      # The last desktop link points at the medium's last icon file; the first two temporary
      # icons are gone, though the other links still name temp1.ico.
      expect_bin_icons temp3.ico
      expect_link_icon "$tool_link" 'D:\brand-tool.ico,0'
    else
      expect_bin_icons temp1.ico temp2.ico temp3.ico
      expect_temp_icon temp1.ico "$star"
      expect_temp_icon temp2.ico "$star"
      expect_link_icon "$tool_link" "$bin\\temp1.ico,0"
    fi
    expect_temp_icon temp3.ico "$ring"
    for link in "${main_links[@]}"; do expect_link_icon "$link" "$bin\\temp1.ico,0"; done
    ;;
esac

if [ "$world" = wine ]; then
  # The updated programs still load and run: each shows its window, an X window of its title
  # whose class is the program's name, on a display of our own. The server of the walk is let
  # go first, so that the programs do not meet the walk's desktop while it ends with its display.
  timeout 30 wineserver -w || true
  xvfb_pid= program_pid=
  trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
  wine_env_xvfb "${SETUP_DISPLAY_FIRST:-100}" "${SETUP_DISPLAY_LAST:-199}" ||
    { echo "check-brand.sh: no free X display" >&2; exit 1; }
  while IFS='|' read -r program title; do
    timeout 30 wine "$bin\\$program" >/dev/null 2>&1 &
    program_pid=$!
    shown=
    for _ in $(seq 50); do
      if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\": (\"${program,,}\""; then
        shown=1
        break
      fi
      kill -0 "$program_pid" 2>/dev/null || break
      sleep 0.2
    done
    [ -n "$shown" ] || fail "$bin\\$program showed no window \"$title\" within 10 s"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
  done <<'PROGRAMS'
DemoProg.exe|Demo Programmer - demo control software
DemoTool.exe|Demo Tool
Uninstall.exe|Uninstall Demo Programmer
PROGRAMS
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
fi

if [ $failures -gt 0 ]; then
  echo "check-brand.sh: $failures failures" >&2
  exit 1
fi
echo "branded medium, [OEM] Update $update: passed"
