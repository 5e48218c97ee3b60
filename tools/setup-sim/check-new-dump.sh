#!/usr/bin/env bash
# setup-sim new makes the machine the options describe, and dump prints it the same way every
# time. Usage: check-new-dump.sh PATH-TO-SETUP-SIM
set -euo pipefail
sim=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/cd/Disk1"
printf 'payload' > "$work/cd/Disk1/Setup.ini"
"$sim" new "$work/pc" --arch ia64 --platform nt --codepage 936 --user Li --free C=5000000 \
  --free E=1 --medium "$work/cd" --setup-exe 'D:\Disk1\Setup.exe' --tz CST-8 \
  --shutdown denied || fail "new failed"

ini=$(cat "$work/pc/machine.ini")
for line in 'Architecture=ia64' 'CodePage=936' 'UserName=Li' 'SetupExe=D:\Disk1\Setup.exe' \
  'TimeZone=CST-8' 'ShutdownPrivilege=denied' "D=$work/cd" 'C=5000000' 'E=1' \
  'TempDir=C:\Documents and Settings\Li\Local Settings\Temp'; do
  grep -qxF "$line" <<<"$ini" || fail "machine.ini lacks \"$line\""
done

"$sim" dump "$work/pc" > "$work/first" || fail "dump failed"
"$sim" dump "$work/pc" > "$work/second"
cmp -s "$work/first" "$work/second" || fail "two dumps differ"
for line in \
  'dir  C:\Documents and Settings\Li\Start Menu\Programs' \
  'dir  C:\Windows\System32\drivers' \
  'file D:\Disk1\Setup.ini size=7' \
  'value HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Desktop" REG_SZ "C:\Documents and Settings\Li\Desktop"'; do
  grep -qF "$line" "$work/first" || fail "dump lacks \"$line\""
done
grep -q 'sha256=239f59ed55e737c7' <<<"$(grep -F 'D:\Disk1\Setup.ini' "$work/first")" ||
  fail "wrong hash: $(grep -F 'D:\Disk1\Setup.ini' "$work/first")"

# Wrong usage and a folder that is no machine are reported, not ignored.
if "$sim" new "$work/pc2" --arch sparc 2>/dev/null; then fail "a bad --arch was accepted"; fi
if "$sim" new "$work/pc" 2>/dev/null; then fail "an existing machine was overwritten"; fi
if "$sim" dump "$work/cd" 2>/dev/null; then fail "dump of a non-machine succeeded"; fi
if "$sim" frobnicate 2>/dev/null; then fail "an unknown command was accepted"; fi
echo "setup-sim new and dump: ok"
