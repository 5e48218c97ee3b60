# shellcheck shell=bash
# Sourced by the matrix scripts: the case table, and for one case its payload tree, medium and
# scenario. Needs $matrix (this folder) and $top (the repository) to be set.

# The pack stores local wall-clock times and the tree's times are set here: both in UTC, so
# that a medium made anywhere carries the same times.
export TZ=UTC0

# The names of the cases, in table order.
matrix_case_names() {
  sed -e 's/#.*//' "$matrix/cases.txt" | awk 'NF { print $1 }'
}

# Sets case_arch, case_platform, case_type, case_files, case_second, case_menu, case_desktop,
# case_language, case_finish, case_oem and case_stop from the table's line of case $1 (the
# last two are "off" and "-" when the line has no such columns), and case_drive to the
# "LETTER BYTES" of the drive the case asks for (empty: none); fails for an unknown case.
matrix_load_case() {
  local line
  line=$(sed -e 's/#.*//' "$matrix/cases.txt" | awk -v name="$1" '$1 == name')
  [ -n "$line" ] || { echo "matrix: no case $1 in cases.txt" >&2; return 1; }
  read -r _ case_arch case_platform case_type case_files case_second case_menu case_desktop \
    case_language case_finish case_oem case_stop <<<"$line"
  case_oem=${case_oem:-off}
  case_stop=${case_stop:--}
  case $case_oem in
    off | on0 | on1 | on2) ;;
    *) echo "matrix: case $1: unknown oem $case_oem" >&2; return 1 ;;
  esac
  case_drive=
  case $case_stop in
    -) ;;
    cancel-131 | cancel-135 | cancel-137 | cancel-139 | cancel-140 | cancel-141) ;;
    cancel-136)
      [ "$case_oem" = off ] || { echo "matrix: case $1: a branded edition has no licence page" >&2; return 1; } ;;
    short | enough) case_drive="E $matrix_short_bytes" ;;
    *) echo "matrix: case $1: unknown stop $case_stop" >&2; return 1 ;;
  esac
  [ "$case_stop" != enough ] || case_drive="E $matrix_enough_bytes"
  # A walk that ends before the completion page has no answer there.
  case $case_stop in
    cancel-* | short | enough) [ "$case_finish" = - ] && return 0
      echo "matrix: case $1 ends before the completion page: its finish is -" >&2; return 1 ;;
  esac
  case $case_finish in
    launch | open | restart | later) ;;
    *) echo "matrix: case $1: unknown finish $case_finish" >&2; return 1 ;;
  esac
  # The completion page: the launch page on the NT family for every type but 0.
  if [ "$case_platform" = nt ] && [ "$case_type" != 0 ]; then
    case_page=130
    case $case_finish in restart | later)
      echo "matrix: case $1 ends on the launch page, which has no $case_finish" >&2; return 1 ;;
    esac
  else
    case_page=146
    case $case_finish in launch | open)
      echo "matrix: case $1 ends on the restart page, which has no $case_finish" >&2; return 1 ;;
    esac
  fi
}

# The free space of drive E: in the cases that ask for it: less than the payload needs
# ("short") and more ("enough"), each a whole number of pages, as a tmpfs under Wine is.
matrix_short_bytes=16384
matrix_enough_bytes=4194304

# The programs of the tree. Natively they are placeholders, as the emulated machine runs no
# program; a run under Wine passes real ones as NAME=PATH.
matrix_programs="Prog.exe Tool.exe Client.exe Uninstall.exe Lang.dll LangChs.dll"

# Lays out the payload tree in $1: the committed files of payload/, the programs and the
# icons in bin. Every file gets a fixed time: most one summer afternoon, the 64-bit variants
# a later day (so that a copy shows which variant it is), the manual a winter morning.
matrix_make_tree() {
  local tree=$1 name path
  shift
  rm -rf "$tree"
  mkdir -p "$tree"
  cp -R "$matrix/payload/." "$tree/"
  for name in $matrix_programs; do
    printf 'A placeholder of %s: the emulated machine runs no program.\r\n' "$name" >"$tree/bin/$name"
  done
  for path in "$@"; do
    cp "${path#*=}" "$tree/bin/${path%%=*}"
  done
  cp "$top/resources/assets/app.ico" "$tree/bin/Prog.ico"
  cp "$top/resources/assets/app.ico" "$tree/bin/tarnel.ico"
  find "$tree" -type f -exec touch -d '2023-06-15 14:20:30' {} +
  touch -d '2023-07-01 08:00:10' "$tree/bin/mxdrv64.sys" "$tree/bin/mxdrv64.dll"
  touch -d '2023-01-10 09:30:00' "$tree/docs/Manual.txt"
}

# The options of `setup-sim new` for the drive the loaded case asks for, one a line.
matrix_drive_options() {
  [ -z "$case_drive" ] && return
  local letter=${case_drive%% *}
  printf '%s\n' --drive "$letter" --free "$letter=${case_drive#* }"
}

# Builds the medium of the loaded case in $2 from the tree $1 with mkmedium $3. The medium's
# files get a fixed time too: the setup copies Setup.ini with its time into the install folder.
matrix_make_medium() {
  local tree=$1 medium=$2 mkmedium=$3 ini
  ini=$(dirname "$medium")/Setup.ini
  mkdir -p "$(dirname "$medium")"
  local oem=0 update=0 icons=0
  if [ "$case_oem" != off ]; then
    oem=1
    update=${case_oem#on}
    icons=2
    cp "$top/demo/brand/brand.ico" "$top/demo/brand/brand-tool.ico" "$(dirname "$medium")/"
  fi
  local dest='C:\\Program Files\\Matrix Programmer'
  [ -z "$case_drive" ] || dest='E:\\Matrix Programmer'
  sed -e "s/@DEST@/$dest/g" -e "s/@TYPE@/$case_type/g" -e "s/@FILES@/$case_files/g" -e "s/@SECOND@/$case_second/g" \
    -e "s/@OEM@/$oem/g" -e "s/@UPDATE@/$update/g" -e "s/@ICONS@/$icons/g" \
    "$matrix/Setup.ini.in" >"$ini"
  rm -rf "$medium"
  # The packs' entries carry the time of the build: the same one for every case.
  SOURCE_DATE_EPOCH=$(date -u -d '2023-06-20 12:00:00' +%s) \
    "$mkmedium" build "$tree" "$medium" --ini "$ini" >/dev/null
  find "$medium" -type f -exec touch -d '2023-06-20 12:00:00' {} +
}

# Writes the scenario of the loaded case to $1: English or Chinese, the pages with their
# defaults but the case's two choices, the install, and the completion page's answer. A case
# that stops cancels on its page (and says yes to the question), or finds too little space on
# drive E: and cancels there, or finds enough and cancels all the same.
matrix_make_scenario() {
  local out=$1 dest='C:\\Program Files\\Matrix Programmer'
  [ -z "$case_drive" ] || dest='E:\\Matrix Programmer'
  # cancel PAGE: the Cancel of the case that stops on PAGE, and the end of the walk.
  cancel() {
    [ "$case_stop" = "cancel-$1" ] || return 1
    echo "click 2"
    # The language dialog ends without asking.
    [ "$1" = 131 ] || echo "message \"Are you sure you want to exit?\" yes"
    echo "end"
  }
  {
    [ -z "$case_drive" ] || echo "# drive: $case_drive"
    echo "window 131"
    [ "$case_language" = 0 ] || echo "select 1001 $case_language"
    cancel 131 && return
    echo "click 1"
    echo "window 135"
    cancel 135 && return
    echo "click 12324"
    if [ "$case_oem" = off ]; then
      echo "window 136"
      cancel 136 && return
      echo "click 12324"
    fi
    echo "window 137"
    echo "expect 1009 \"$dest\""
    cancel 137 && return
    case $case_stop in
      short | enough)
        if [ "$case_stop" = short ]; then
          echo "expect 1031 visible"
          echo "expect 12324 disabled"
        else
          echo "expect 1031 hidden"
          echo "expect 12324 enabled"
        fi
        echo "click 2"
        echo "message \"Are you sure you want to exit?\" yes"
        echo "end"
        return ;;
    esac
    echo "click 12324"
    echo "window 139"
    echo "check 1026 $case_menu"
    echo "check 1027 $case_desktop"
    cancel 139 && return
    echo "click 12324"
    echo "window 140"
    echo "expect 12324 \"&Install\""
    cancel 140 && return
    echo "click 12324"
    echo "window 141"
    cancel 141 && return
    echo "window $case_page"
    echo "expect 12324 \"&Finish\""
    case $case_finish in
      launch) echo "expect 1025 checked" ;;
      open) echo "check 1025 off" ;;
      restart) echo "expect 1028 checked" ;;
      later) echo "check 1029 on" ;;
    esac
    echo "click 12324"
    [ "$case_finish" = restart ] &&
      echo "message \"Please close all processes to avoid losing data.\" ok"
    echo "end"
    # Type 5 and type 4 leave the launch page's answer unused.
    if [ "$case_finish" = launch ] && [ "$case_type" -ge 1 ] && [ "$case_type" -le 3 ]; then
      echo "launched \"$dest\\\\bin\\\\Prog.exe\""
    fi
  } >"$out"
}
