#!/usr/bin/env bash
# compare-exeicons.sh NATIVE_PROBE WINDOWS_PROBE WINE_RUNNER ICON PROGRAM...
# Gives copies of the programs the icon twice: with ReplaceExeIcon over Wine's resource update
# and over the emulated machine's writer. For each program the two results must list the same
# resources (wrestool), every resource with the same bytes, the new image must be the icon's
# first image, every resource of the original must still be there unchanged but for the two
# written, and each program must start as its original does. A program whose name holds
# "symbols" is left unstripped, for Wine's one expected difference (see below). Exits 77
# (skipped) when wrestool (icoutils) is not installed.
set -euo pipefail
native=$1
windows=$2
runner=$3
icon=$4
shift 4

. "$(dirname "$0")/probes.sh"
need_probes "$native" "$windows"
if ! command -v wrestool >/dev/null; then
  echo "wrestool (icoutils) is not installed: skipped" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
names=()
for side in original wine ours; do
  mkdir "$work/$side"
  cp "$icon" "$work/$side/brand.ico"
done
for program in "$@"; do
  name=$(basename "$program")
  names+=("$name")
  for side in original wine ours; do cp "$program" "$work/$side/$name"; done
done

"$runner" "$windows" replace "$(windows_path "$work/wine")" brand.ico "${names[@]}" \
  >"$work/wine.results" 2>"$work/wine-stderr" ||
  { echo "the Windows probe failed" >&2; cat "$work/wine-stderr" >&2; exit 1; }
"$native" replace "$work/ours" brand.ico "${names[@]}" >"$work/ours.results" ||
  { echo "the native probe failed" >&2; exit 1; }
tr -d '\r' <"$work/wine.results" >"$work/wine.results.lf"

status=0
fail() {
  echo "MISMATCH: $*" >&2
  status=1
}

if ! cmp -s "$work/wine.results.lf" "$work/ours.results"; then
  fail "results, Wine's (expected) and ours (seen):"
  diff "$work/wine.results.lf" "$work/ours.results" >&2 || true
fi
if grep -v ': replaced$' "$work/ours.results" >&2; then
  fail "the programs above were not given the icon"
fi

# The resources of a program, one line each, without the offsets, which depend on the layout.
listing() { wrestool -l "$1" 2>/dev/null | sed -E 's/offset=0x[0-9a-f]+ //' | sort; }
# The bytes of the resource a listing line names.
resource() {
  local selector=${2%% \[*}
  eval "wrestool -x --raw $selector \"\$1\""
}
# The first image of the icon file: its size and offset from the first directory entry.
image_size=$(od -An -t u4 -j 14 -N 4 "$icon" | tr -d ' ')
image_offset=$(od -An -t u4 -j 18 -N 4 "$icon" | tr -d ' ')
dd if="$icon" of="$work/first-image" bs=1 skip="$image_offset" count="$image_size" 2>/dev/null
new_image="--type=3 --name=1 --language=0 [type=icon size=$image_size]"
new_group="--type=14 --name=1 --language=0 [type=group_icon size=20]"

for name in "${names[@]}"; do
  for side in original wine ours; do listing "$work/$side/$name" >"$work/$side.$name.list"; done
  if ! cmp -s "$work/wine.$name.list" "$work/ours.$name.list"; then
    fail "$name: resources, Wine's (expected) and ours (seen):"
    diff "$work/wine.$name.list" "$work/ours.$name.list" >&2 || true
  fi
  while IFS= read -r line; do
    if ! cmp -s <(resource "$work/wine/$name" "$line") <(resource "$work/ours/$name" "$line"); then
      fail "$name: the bytes of $line differ between Wine's result and ours"
    fi
  done <"$work/ours.$name.list"
  for line in "$new_image" "$new_group"; do
    grep -qxF -- "$line" "$work/ours.$name.list" || fail "$name: no $line"
  done
  cmp -s "$work/first-image" <(resource "$work/ours/$name" "$new_image") ||
    fail "$name: the new image is not the icon's first image"
  # Everything the program had, but for the two written, is still there with its bytes.
  while IFS= read -r line; do
    case "${line%% \[*}" in "${new_image%% \[*}" | "${new_group%% \[*}") continue ;; esac
    if ! grep -qxF -- "$line" "$work/ours.$name.list"; then
      fail "$name: $line is gone"
    elif ! cmp -s <(resource "$work/original/$name" "$line") \
                  <(resource "$work/ours/$name" "$line"); then
      fail "$name: the bytes of $line changed"
    fi
  done <"$work/original.$name.list"

  started=()
  for side in original wine ours; do
    started+=("$("$runner" "$windows" start "$(windows_path "$work/$side/$name")" 2>/dev/null |
                tr -d '\r')")
  done
  if [ "${started[1]}" != "${started[0]}" ] || [ "${started[2]}" != "${started[0]}" ]; then
    fail "$name: the original ${started[0]}, Wine's result ${started[1]}, ours ${started[2]}"
  fi
  echo "$name: $(wc -l <"$work/ours.$name.list") resources agree; it ${started[2]}, as before"
done

# Expected difference (Wine): on an unstripped program Wine leaves the COFF symbol table
# pointer where the symbols were, so objdump rejects its result; ours moves it with them.
objdump=$(command -v i686-w64-mingw32-objdump || true)
for name in "${names[@]}"; do
  case "$name" in *symbols*) ;; *) continue ;; esac
  [ -n "$objdump" ] || { echo "no objdump: the symbol table of $name is not checked"; continue; }
  "$objdump" -h "$work/original/$name" >/dev/null 2>&1 ||
    { fail "$name: objdump cannot read the original"; continue; }
  "$objdump" -h "$work/ours/$name" >/dev/null 2>&1 ||
    fail "$name: objdump cannot read our result"
  if "$objdump" -h "$work/wine/$name" >/dev/null 2>&1; then
    echo "Wine now keeps the symbol table of an unstripped program readable: remove the" \
         "expected difference from compare-exeicons.sh" >&2
    status=1
  else
    echo "expected difference (Wine): objdump rejects Wine's result for the unstripped $name" \
         "(stale symbol table pointer); it reads ours"
  fi
done
exit $status
