#!/usr/bin/env bash
# Runs a Windows program under Wine on the project's own prefix (made on first use, under the
# build folder) and returns its exit status. Without a display it runs on a private Xvfb.
# With SETUP_WINE64=1 the program runs in the 64-bit prefix instead, under WOW64.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/wine-env.sh"
loader=wine
if [ "${SETUP_WINE64:-0}" = 1 ]; then
  wine_env_prefix64
  loader=$WINELOADER
else
  wine_env_prefix
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$loader" "$@"
fi
exec "$loader" "$@"
