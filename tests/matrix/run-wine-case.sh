#!/usr/bin/env bash
# One case of the install matrix against the real Setup.exe under Wine, then a check of what
# the install left in the prefix: the files and their times, the links on the desktop and in
# the Programs folder, the INF in the INF folder, the driver and library in the system
# folder, the registry values, and the program the finish started.
#
#   tests/matrix/run-wine-case.sh [--setup EXE] [--driver EXE] [--work DIR] MKMEDIUM CASE
#                                 [NAME=PROGRAM]...
#
# MKMEDIUM is a native mkmedium; NAME=PROGRAM puts a real program into the medium's bin folder
# under NAME (the finish starts bin\Prog.exe). A case of a 32-bit machine runs in the prefix
# that tools/run-scenario-wine.sh uses ($SETUP_WINEPREFIX, default build/wine/prefix), one of
# a 64-bit machine in the 64-bit prefix ($SETUP_WINEPREFIX64, default build/wine64/prefix)
# under WOW64. What an earlier run of the case left there is removed first, so the check sees
# this run only. The cases checked here are those of the NT family that end on the launch page
# with both choices on.
set -euo pipefail
matrix=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$matrix/../.." && pwd)
. "$matrix/matrix-lib.sh"
. "$top/tools/drive-paths.sh"

runner_options=()
work=
while [ $# -gt 0 ]; do
  case $1 in
    --setup | --driver) runner_options+=("$1" "$(realpath "$2")"); shift 2 ;;
    --work) work=$2; shift 2 ;;
    --*) echo "run-wine-case.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || { echo "usage: run-wine-case.sh [--setup EXE] [--driver EXE] [--work DIR] MKMEDIUM CASE [NAME=PROGRAM]..." >&2; exit 2; }
mkmedium=$(realpath "$1")
name=$2
shift 2
programs=("$@")
matrix_load_case "$name"
if [ "$case_platform" != nt ] || [ "$case_page" != 130 ] || [ "$case_menu" != on ] ||
  [ "$case_desktop" != on ]; then
  echo "run-wine-case.sh: $name is not a case this check knows" >&2
  exit 2
fi
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
rm -rf "$work"
mkdir -p "$work"
matrix_make_tree "$work/tree" ${programs[@]+"${programs[@]}"}
matrix_make_medium "$work/tree" "$work/medium" "$mkmedium"
matrix_make_scenario "$work/$name.scn"

. "$top/tools/wine-env.sh"
case $case_arch in
  x86)
    wine_env_prefix
    # The registry as the setup sees it.
    reg=(wine reg)
    machine_software='HKLM\Software'
    ;;
  x64)
    wine_env_prefix64
    # The native view, in which the 32-bit setup's machine-wide keys lie under WOW6432Node.
    reg=("$WINELOADER" reg)
    machine_software='HKLM\Software\Wow6432Node'
    ;;
  *) echo "run-wine-case.sh: no prefix for architecture $case_arch" >&2; exit 2 ;;
esac
export SETUP_WINEPREFIX=$WINEPREFIX
drive_c=$WINEPREFIX/drive_c
product='Matrix Programmer'
uninstall_key="$machine_software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
company_key='HKCU\Software\tarnel'
count_name="USB$case_type Count"

# The data of a registry value as `wine reg query` prints it (empty when there is none).
reg_value() {
  local key=$1 value=$2 args
  if [ "$value" = @ ]; then args=(/ve); else args=(/v "$value"); fi
  { "${reg[@]}" query "$key" "${args[@]}" 2>/dev/null || true; } | tr -d '\r' |
    awk -v name="$value" '
      { line = $0; sub(/^ +/, "", line) }
      name == "@" && line ~ /^\(Default\) +REG_/ { sub(/^\(Default\) +REG_[A-Z_]+ */, "", line); print line; exit }
      name != "@" && index(line, name) == 1 && substr(line, length(name) + 1) ~ /^ +REG_/ {
        line = substr(line, length(name) + 1); sub(/^ +REG_[A-Z_]+ */, "", line); print line; exit }'
}

# The host path of a Windows path on C:.
host_path() { drive_host_path "$drive_c" "$1"; }

desktop=$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' Desktop)
programs_folder=$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' Programs)
[ -n "$desktop" ] && [ -n "$programs_folder" ] || {
  echo "run-wine-case.sh: the prefix has no Desktop or Programs folder in Shell Folders" >&2
  exit 1
}
install_dir='C:\Program Files\Matrix Programmer'
links=("$desktop\\$product.lnk" "$desktop\\Matrix Tool.lnk"
  "$programs_folder\\$product\\$product.lnk" "$programs_folder\\$product\\Uninstall.lnk")

# What an earlier run left: the installed folder, the links, the INF and driver copies, the
# uninstall entry, and the product's flag (so that the count is raised again).
rm -rf "$(host_path "$install_dir")" "$(host_path "$programs_folder\\$product")"
for link in "${links[@]}"; do rm -f "$(host_path "$link")"; done
find "$drive_c/windows/inf" -maxdepth 1 \( -iname mxdrv.inf -o -iname mxdrv.pnf \) -delete
for system in system32 syswow64; do
  rm -f "$(host_path "C:\\windows\\$system\\drivers\\mxdrv.sys")" "$(host_path "C:\\windows\\$system\\mxdrv.dll")"
done
"${reg[@]}" delete "$uninstall_key" /f >/dev/null 2>&1 || true
"${reg[@]}" delete "$company_key" /v "$product" /f >/dev/null 2>&1 || true
"${reg[@]}" delete "$company_key\\$product" /f >/dev/null 2>&1 || true
count_before=$(reg_value "$company_key" "$count_name")
count_before=$((${count_before:-0}))

bash "$top/tools/run-scenario-wine.sh" ${runner_options[@]+"${runner_options[@]}"} \
  --shots "$work/shots" "$work/$name.scn" "$work/medium"

failures=0
fail() {
  echo "FAILED $name: $*" >&2
  failures=$((failures + 1))
}
# The installed file at Windows path $1 holds the bytes of tree file $2, with its time unless
# $3 is "bytes".
expect_copy() {
  local installed
  installed=$(host_path "$1")
  if [ ! -f "$installed" ]; then
    fail "$1 is missing"
  elif ! cmp -s "$installed" "$2"; then
    fail "$1 does not hold the bytes of ${2#"$work/"}"
  elif [ "${3:-}" != bytes ] && [ "$(stat -c %Y "$installed")" != "$(stat -c %Y "$2")" ]; then
    fail "$1 has the time $(date -u -d "@$(stat -c %Y "$installed")" +%FT%TZ), expected $(date -u -d "@$(stat -c %Y "$2")" +%FT%TZ)"
  fi
}
expect_absent() {
  [ ! -e "$(host_path "$1")" ] || fail "$1 is there, expected none"
}
expect_value() {
  local seen
  seen=$(reg_value "$1" "$2")
  [ "$seen" = "$3" ] || fail "$1 \"$2\" is \"$seen\", expected \"$3\""
}
# lnkinfo's field $2 of link $1 (empty when the link has none).
link_field() {
  lnkinfo "$(host_path "$1")" 2>/dev/null | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p" | head -n 1
}
expect_link() {
  local link=$1
  if [ ! -f "$(host_path "$link")" ]; then
    fail "$link is missing"
    return
  fi
  # Paths are compared without regard to case, as the shell may store them either way.
  expect_link_field "$link" "Local path" "${2,,}" lower
  expect_link_field "$link" "Working directory" "${3,,}" lower
  expect_link_field "$link" "Description" "$4"
  expect_link_field "$link" "Icon location" "${5,,}" lower
}
expect_link_field() {
  local seen
  seen=$(link_field "$1" "$2")
  [ "${4:-}" != lower ] || seen=${seen,,}
  [ "$seen" = "$3" ] || fail "$1: $2 is \"$seen\", expected \"$3\""
}

tree=$work/tree
bin="$install_dir\\bin"
# The payload, as the packs carry it, minus the deleted file, with the driver variants that
# the driver step chooses for types 2 and 3: on a 32-bit system it removes the 64-bit ones and
# the catalog, on a 64-bit one it renames the 64-bit ones to the plain names.
driver=$tree/bin/mxdrv.sys
library=$tree/bin/mxdrv.dll
selected=0
{ [ "$case_type" = 2 ] || [ "$case_type" = 3 ]; } && selected=1
if [ $selected = 1 ] && [ "$case_arch" = x64 ]; then
  driver=$tree/bin/mxdrv64.sys
  library=$tree/bin/mxdrv64.dll
fi
while IFS= read -r file; do
  relative=${file#"$tree/"}
  windows="$install_dir\\${relative//\//\\}"
  case $selected,$case_arch,$relative in
    *,*,docs/Obsolete.txt) expect_absent "$windows" ;;
    1,x86,bin/mxdrv64.sys | 1,x86,bin/mxdrv64.dll | 1,x86,bin/mxdrv.cat) expect_absent "$windows" ;;
    1,x64,bin/mxdrv64.sys | 1,x64,bin/mxdrv64.dll) expect_absent "$windows" ;;
    1,x64,bin/mxdrv.sys) expect_copy "$windows" "$driver" ;;
    1,x64,bin/mxdrv.dll) expect_copy "$windows" "$library" ;;
    *) expect_copy "$windows" "$file" ;;
  esac
done < <(find "$tree" -type f | sort)
# The runner copies the medium without its times, so only the bytes of Setup.ini are known.
expect_copy "$install_dir\\Setup.ini" "$work/medium/Setup.ini" bytes
if [ "$case_type" -ge 2 ] && [ "$case_type" -le 4 ]; then
  init=$(host_path "$bin\\Init_LAN.ini")
  if [ ! -f "$init" ]; then
    fail "$bin\\Init_LAN.ini is missing"
  elif ! tr -d '\r' <"$init" | grep -qx 'Select=0'; then
    fail "$bin\\Init_LAN.ini does not select the first language"
  fi
else
  expect_absent "$bin\\Init_LAN.ini"
fi

icon="$bin\\Prog.ico"
expect_link "$desktop\\$product.lnk" "$bin\\Prog.exe" "$bin" "$product control software" "$icon"
expect_link "$programs_folder\\$product\\$product.lnk" "$bin\\Prog.exe" "$bin" \
  "$product control software" "$icon"
expect_link "$desktop\\Matrix Tool.lnk" "$bin\\Tool.exe" "$bin" "$product device tool" "$icon"
expect_link "$programs_folder\\$product\\Uninstall.lnk" "$bin\\Uninstall.exe" "$bin" \
  "Locate at: $bin\\Uninstall.exe" ""

# Wine keeps the INF's own name in the INF folder (Windows would choose oem<n>.inf).
inf=$(find "$drive_c/windows/inf" -maxdepth 1 -iname mxdrv.inf -print -quit)
if [ -z "$inf" ]; then
  fail "no mxdrv.inf in the INF folder"
elif ! cmp -s "$inf" "$tree/bin/mxdrv.inf"; then
  fail "the INF folder's mxdrv.inf is not the package's"
fi
inf_file=$(reg_value "$uninstall_key" InfFile)
[ "${inf_file,,}" = 'c:\windows\inf\mxdrv.inf' ] ||
  fail "$uninstall_key \"InfFile\" is \"$inf_file\", expected the INF folder's mxdrv.inf"
# Into the native system folder: in a 64-bit prefix the copies run with the redirection off,
# so nothing reaches syswow64.
expect_copy 'C:\windows\system32\drivers\mxdrv.sys' "$driver"
expect_absent 'C:\windows\syswow64\drivers\mxdrv.sys'
expect_absent 'C:\windows\syswow64\mxdrv.dll'
if [ "$case_files" = 3 ]; then
  expect_copy 'C:\windows\system32\mxdrv.dll' "$library"
else
  expect_absent 'C:\windows\system32\mxdrv.dll'
fi

payload=0
for volume in "$work"/medium/Data*.zip; do
  # The size of the volume's pack, its first entry.
  payload=$((payload + $(unzip -l "$volume" | awk 'NR == 4 { print $1 }')))
done
expect_value "$uninstall_key" DisplayIcon "$bin\\tarnel.ico"
expect_value "$uninstall_key" DisplayName "$product control software"
expect_value "$uninstall_key" UninstallString "$bin\\uninstall.exe"
expect_value "$uninstall_key" InstallLocation "$install_dir"
expect_value "$uninstall_key" EstimatedSize "$(printf '0x%x' "$payload")"
expect_value "$company_key" "$product" 0x1
expect_value "$company_key" "$count_name" "$(printf '0x%x' $((count_before + 1)))"
expect_value "$company_key\\$product\\Setup\\SetupDir" @ "$install_dir"
expect_value "$company_key\\$product\\Setup\\ExecFile" @ "$bin\\Prog.exe"
expect_value "$company_key\\$product\\Setup\\ClientFile" @ "$bin\\Client.exe"

if [ $failures -gt 0 ]; then
  echo "$name: $failures checks failed under Wine" >&2
  exit 1
fi
echo "$name: the prefix holds what the install should leave"
