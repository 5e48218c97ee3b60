# shellcheck shell=bash
# Sourced by the scripts that look at a Windows machine's drive C: from the host, whether a
# Wine prefix's drive_c or an emulated machine's drive folder.

# drive_host_path DRIVE_FOLDER WINDOWS_PATH: the host path of a path on C:, each name found
# without regard to case as Windows finds it; the names not found are kept as written.
drive_host_path() {
  local path=$1 rest=${2#[Cc]:\\} part found
  local IFS='\'
  for part in $rest; do
    [ -n "$part" ] || continue
    found=$(find "$path" -mindepth 1 -maxdepth 1 -iname "$part" -print -quit 2>/dev/null || true)
    path=${found:-$path/$part}
  done
  echo "$path"
}
