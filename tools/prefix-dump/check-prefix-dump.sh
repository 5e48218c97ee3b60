#!/usr/bin/env bash
# Checks prefix-dump on a small prefix made here: the registry files' syntax (escapes, the
# value types, continued lines, links, keys the file leaves out), the folders of the scope
# and their names on the emulated machine, the mapping of texts, attributes and times, the
# events; then the changes between two dumps, and the refusal of a folder that leads out of
# the prefix.
#   check-prefix-dump.sh PREFIX_DUMP
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
p=$work/p
c=$p/drive_c
mkdir -p "$c/users/tester/Desktop" "$c/users/tester/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Old" \
  "$c/windows/system32/drivers" "$c/windows/inf" "$c/Program Files/P" "$c/users/tester/Temp" "$c/windows/Fonts"
cat >"$p/user.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

#arch=win32

[Environment] 1700000000
#time=1d0
"TEMP"="C:\\users\\tester\\Temp"

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1700000000
"Desktop"="C:\\users\\tester\\Desktop"
"Programs"="C:\\users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
"Start Menu"="C:\\users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"

[Software\\Maker\\Product\\Setup] 1700000000
@="C:\\users\\tester\\Desktop\\x"
"Quote"="say \"hi\"\ttab caf\x00e9 \x4e2d"
"Count"=dword:0000002a
"Expand"=str(2):"%TEMP%\\a"
"List"=str(7):"one\0two\0"
"Bytes"=hex:01,02,\
  03,ff
"Wide"=hex(2):43,00,3a,00,5c,00,77,00,69,00,6e,00,64,00,6f,00,77,00,73,00,5c,00,\
  69,00,00,00
REG
cat >"$p/system.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders] 1700000000
"Common Desktop"="C:\\users\\Public\\Desktop"
"Common Programs"="C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"

[Software\\Wow6432Node\\Maker\\Uninstall] 1700000000
"InfFile"="C:\\windows\\inf\\mxdrv.inf"

[Software\\Classes\\Linked] 1700000000
#link
"SymbolicLinkValue"=hex(6):5c,00,52,00

[System\\CurrentControlSet\\Services\\DRV] 1700000000
"Start"=dword:00000002

[Hardware\\Elsewhere] 1700000000
"Skipped"="yes"
REG
printf 'hello\r\n' >"$c/users/tester/Desktop/a.txt"
printf 'x' >"$c/windows/system32/drivers/d.sys"
printf 'y' >"$c/windows/inf/mxdrv.inf"
printf 'z' >"$c/Program Files/P/f.txt"
chmod a-w "$c/Program Files/P/f.txt"
# Below the Windows folder only what is directly in the folders of the scope is listed.
printf 'deep' >"$c/windows/Fonts/skip.ttf"
printf 't' >"$c/users/tester/Temp/t.tmp"
find "$c" -type f -exec touch -d '2023-06-15 14:20:30.1234567 UTC' {} +
printf 'ShellExecute verb="open" file="C:\\users\\tester\\Desktop" parameters="" directory="" show=1 result=33\r\n' >"$p/events.txt"

failed=0
"$tool" state "$p" --events "$p/events.txt" >"$work/state"
diff -u --label expected --label "prefix-dump state" - "$work/state" <<'DUMP' || failed=1
[files]
drive C:
dir  C:\Documents and Settings\User\Desktop
file C:\Documents and Settings\User\Desktop\a.txt size=7 time=2023-06-15T14:20:30.1234567Z attributes=A sha256=cd2eca3535741f27a8ae40c31b0c41d4057a7a7b912b33b9aed86485d1c84676
dir  C:\Documents and Settings\User\Local Settings\Temp
file C:\Documents and Settings\User\Local Settings\Temp\t.tmp size=1 time=2023-06-15T14:20:30.1234567Z attributes=A sha256=e3b98a4da31a127d4bde6e43033f66ba274cab0eb7eb1c70ec41402bf6273dd8
dir  C:\Documents and Settings\User\Start Menu
dir  C:\Documents and Settings\User\Start Menu\Programs
dir  C:\Documents and Settings\User\Start Menu\Programs\Old
dir  C:\Program Files
dir  C:\Program Files\P
file C:\Program Files\P\f.txt size=1 time=2023-06-15T14:20:30.1234567Z attributes=RA sha256=594e519ae499312b29433b7dd8a97ff068defcba9755b6d5d00e84c524d67b06
dir  C:\Windows
dir  C:\Windows\Fonts
dir  C:\Windows\INF
file C:\Windows\INF\mxdrv.inf size=1 time=2023-06-15T14:20:30.1234567Z attributes=A sha256=a1fce4363854ff888cff4b8e7875d600c2682390412a8cf79b37d0b11148b0fa
dir  C:\Windows\System32
dir  C:\Windows\System32\drivers
file C:\Windows\System32\drivers\d.sys size=1 time=2023-06-15T14:20:30.1234567Z attributes=A sha256=2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881
[registry]
key   HKEY_CURRENT_USER\Software
key   HKEY_CURRENT_USER\Software\Maker
key   HKEY_CURRENT_USER\Software\Maker\Product
key   HKEY_CURRENT_USER\Software\Maker\Product\Setup
value HKEY_CURRENT_USER\Software\Maker\Product\Setup @ REG_SZ "C:\Documents and Settings\User\Desktop\x"
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "Bytes" REG_BINARY hex:01 02 03 ff
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "Count" REG_DWORD 0x0000002a (42)
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "Expand" REG_EXPAND_SZ "%TEMP%\a"
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "List" REG_MULTI_SZ ["one", "two"]
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "Quote" REG_SZ "say \x22hi\x22\x09tab café ?"
value HKEY_CURRENT_USER\Software\Maker\Product\Setup "Wide" REG_EXPAND_SZ "C:\Windows\i"
key   HKEY_CURRENT_USER\Software\Microsoft
key   HKEY_CURRENT_USER\Software\Microsoft\Windows
key   HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion
key   HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer
key   HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
value HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Desktop" REG_SZ "C:\Documents and Settings\User\Desktop"
value HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Programs" REG_SZ "C:\Documents and Settings\User\Start Menu\Programs"
value HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Start Menu" REG_SZ "C:\Documents and Settings\User\Start Menu"
key   HKEY_LOCAL_MACHINE\Software
key   HKEY_LOCAL_MACHINE\Software\Microsoft
key   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows
key   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion
key   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Explorer
key   HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders
value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Common Desktop" REG_SZ "C:\Documents and Settings\All Users\Desktop"
value HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders "Common Programs" REG_SZ "C:\Documents and Settings\All Users\Start Menu\Programs"
key   HKEY_LOCAL_MACHINE\Software\WOW6432Node
key   HKEY_LOCAL_MACHINE\Software\WOW6432Node\Maker
key   HKEY_LOCAL_MACHINE\Software\WOW6432Node\Maker\Uninstall
value HKEY_LOCAL_MACHINE\Software\WOW6432Node\Maker\Uninstall "InfFile" REG_SZ "C:\Windows\INF\mxdrv.inf"
key   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services
key   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\DRV
value HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\DRV "Start" REG_DWORD 0x00000002 (2)
[events]
ShellExecute verb="open" file="C:\Documents and Settings\User\Desktop" parameters="" directory="" show=1 result=33
DUMP

# The changes: a folder with a file in it is implied, an empty one is not; the keys above a
# new value are implied; a removed file is shown; a time within the run reads <run>.
cat >"$work/before" <<'DUMP'
[files]
drive C:
dir  C:\Program Files
file C:\Windows\gone.txt size=1 time=2023-01-01T00:00:00Z attributes=A sha256=aa
[registry]
key   HKEY_LOCAL_MACHINE\SYSTEM
[events]
DUMP
cat >"$work/after" <<'DUMP'
[files]
drive C:
dir  C:\Program Files
dir  C:\Program Files\Empty
dir  C:\Program Files\New
file C:\Program Files\New\a.lnk size=5 time=2024-01-01T00:00:01.5Z attributes=A sha256=bb
link C:\Program Files\New\a.lnk target="x" arguments="" workdir="" description="" icon="",0 show=1
file C:\Program Files\New\old.txt size=5 time=2023-12-31T23:59:59Z attributes=A sha256=cc
[registry]
key   HKEY_LOCAL_MACHINE\SYSTEM
key   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet
key   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services
key   HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\X
value HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\X "Start" REG_DWORD 0x00000002 (2)
key   HKEY_LOCAL_MACHINE\SYSTEM\Empty
[events]
ShellExecute verb="open" file="C:\Program Files\New" parameters="" directory="" show=1 result=42
DUMP
"$tool" changes "$work/before" "$work/after" --run 2024-01-01T00:00:00Z 2024-01-02T00:00:00Z \
  >"$work/changes"
diff -u --label expected --label "prefix-dump changes" - "$work/changes" <<'DUMP' || failed=1
[files]
+dir  C:\Program Files\Empty
+file C:\Program Files\New\a.lnk size=5 time=<run> attributes=A sha256=bb
+link C:\Program Files\New\a.lnk target="x" arguments="" workdir="" description="" icon="",0 show=1
+file C:\Program Files\New\old.txt size=5 time=2023-12-31T23:59:59Z attributes=A sha256=cc
-file C:\Windows\gone.txt size=1 time=2023-01-01T00:00:00Z attributes=A sha256=aa
[registry]
+value HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\X "Start" REG_DWORD 0x00000002 (2)
+key   HKEY_LOCAL_MACHINE\SYSTEM\Empty
[events]
+ShellExecute verb="open" file="C:\Program Files\New" parameters="" directory="" show=1 result=42
DUMP

# Wine links some of the user's folders to the host's home: such a folder is refused, not
# walked.
rmdir "$c/users/tester/Desktop" 2>/dev/null || rm -rf "$c/users/tester/Desktop"
ln -s "$work" "$c/users/tester/Desktop"
if "$tool" state "$p" >/dev/null 2>"$work/error"; then
  echo "prefix-dump state walked a Desktop folder outside the prefix" >&2
  failed=1
elif ! grep -q 'lies outside the prefix' "$work/error"; then
  echo "prefix-dump state failed for another reason: $(cat "$work/error")" >&2
  failed=1
fi
[ $failed = 0 ] && echo "prefix-dump: state and changes as expected"
exit $failed
