#!/usr/bin/env bash
# Makes the media of the disk-space scenarios again: a payload of exactly 1 MiB
# (space-equal) and of one byte more (space-short), each one file of zeros in the
# installation folder, installed to drive E:. The volumes are kept beside this script, as they
# are small; run this after a change of the volume or pack format.
#   make-space-media.sh MKMEDIUM
set -euo pipefail
mkmedium=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A pack holds a 4-byte header, then per file its name with a zero, two 32-bit words and
# the data: "a" costs 14 bytes beside its data.
for medium in space-equal:1048562 space-short:1048563; do
  name=${medium%%:*}
  size=${medium##*:}
  rm -rf "$work/tree" "$here/$name"
  mkdir -p "$work/tree"
  head -c "$size" /dev/zero >"$work/tree/a"
  touch -d '2024-03-01 12:00:00' "$work/tree/a"
  cat >"$work/Setup.ini" <<INI
[Software]
Version=Programmer Control 7.2 Setup

[Language]
Number=2
Descrip1=English
Descrip2=Chinese (Simplified)

[Programmer]
Type=1

[OEM]
Type=0

[Dir]
Dest=E:\\Programmer
INI
  "$mkmedium" build "$work/tree" "$here/$name" --ini "$work/Setup.ini" >/dev/null
done
