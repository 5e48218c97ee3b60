#!/usr/bin/env bash
# compare-links.sh NATIVE_PROBE WINDOWS_PROBE WINE_RUNNER
# Makes the links of ShellLinkCases.h twice, with the shell's own link object under Wine and
# with the emulated machine's, and reads both sets with three readers: ours, lnkinfo and the
# shell's link object. For each reader the two sets must read byte for byte the same, and the
# shell must read our links as we do. The one expected difference: Wine's GetShowCmd (see
# below). Exits 77 (skipped) when lnkinfo is not installed.
set -euo pipefail
native=$1
windows=$2
runner=$3

. "$(dirname "$0")/probes.sh"
need_probes "$native" "$windows"
if ! command -v lnkinfo >/dev/null; then
  echo "lnkinfo (liblnk-utils) is not installed: skipped" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/wine" "$work/ours"

"$runner" "$windows" write "$(windows_path "$work/wine")" 2>"$work/wine-stderr" ||
  { echo "the Windows probe could not write its links" >&2; cat "$work/wine-stderr" >&2; exit 1; }
"$native" write "$work/ours" || { echo "the native probe could not write its links" >&2; exit 1; }

# lnkinfo's view of every case's file, in the probes' form (texts as lnkinfo prints them).
lnkinfo_read() {
  local i=0 name
  while IFS= read -r name; do
    i=$((i + 1))
    echo "case $name"
    lnkinfo "$1/case$i.lnk" | awk -F'\t+: ' '
      /^\tLocal path/        { target = $2 }
      /^\tWorking directory/ { workdir = $2 }
      /^\tDescription/       { description = $2 }
      /^\tIcon location/     { icon = $2 }
      /^\tIcon index/        { index_ = $2 }
      END {
        printf "  target \"%s\"\n  workdir \"%s\"\n  description \"%s\"\n  icon \"%s\",%s\n", \
               target, workdir, description, icon, index_
      }'
  done < "$work/names"
}

for side in wine ours; do
  "$native" read "$work/$side" >"$work/$side.ours"
  "$runner" "$windows" read "$(windows_path "$work/$side")" >"$work/$side.shell" 2>/dev/null
done
sed -n 's/^case //p' "$work/ours.ours" >"$work/names"
for side in wine ours; do lnkinfo_read "$work/$side" >"$work/$side.lnkinfo"; done

# Prints the cases whose blocks differ between two outputs; fails when any does.
compare() {
  local what=$1 expected=$2 seen=$3
  if cmp -s "$expected" "$seen"; then
    echo "$what: $(grep -c '^case ' "$expected") cases agree"
    return 0
  fi
  awk -v what="$what" '
    FNR == 1 { side++ }
    /^case / { name = substr($0, 6); if (side == 1) order[++count] = name }
    { block[side, name] = block[side, name] $0 "\n" }
    END {
      for (i = 1; i <= count; i++) {
        name = order[i]
        if (block[1, name] != block[2, name])
          printf "%s: MISMATCH in case \"%s\"\n--- expected:\n%s--- seen:\n%s\n", what, name, \
                 block[1, name], block[2, name]
      }
    }' "$expected" "$seen"
  return 1
}

status=0
compare "our reader, Wine's links (expected) and ours (seen)" "$work/wine.ours" "$work/ours.ours" ||
  status=1
compare "lnkinfo, Wine's links (expected) and ours (seen)" "$work/wine.lnkinfo" \
  "$work/ours.lnkinfo" || status=1
compare "the shell, Wine's links (expected) and ours (seen)" "$work/wine.shell" \
  "$work/ours.shell" || status=1

# Expected difference: Wine's GetShowCmd reports 1 whatever the file holds, so the shell's
# view is compared with ours without the show command, and the minimised case says whether
# Wine still differs.
grep -v '^  show ' "$work/ours.shell" >"$work/ours.shell-noshow"
grep -v '^  show ' "$work/ours.ours" >"$work/ours.ours-noshow"
compare "the shell (expected) and our reader (seen), our links" "$work/ours.shell-noshow" \
  "$work/ours.ours-noshow" || status=1
stored=$(awk '/^case minimised$/ { c = 1 } c && /^  show / { print $2; exit }' "$work/ours.ours")
reported=$(awk '/^case minimised$/ { c = 1 } c && /^  show / { print $2; exit }' "$work/ours.shell")
if [ "$stored" != 7 ]; then
  echo "our link of the minimised case holds show command $stored, not 7" >&2
  status=1
elif [ "$reported" = 7 ]; then
  echo "Wine's GetShowCmd now reports the stored show command 7: remove the expected" \
       "difference from compare-links.sh" >&2
  status=1
else
  echo "expected difference (Wine): GetShowCmd reports $reported for a link that holds 7"
fi
exit $status
