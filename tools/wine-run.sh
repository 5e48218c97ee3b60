#!/usr/bin/env bash
# Runs a Windows program under Wine on the project's own prefix (made on first use, under the
# build folder) and returns its exit status. Without a display it runs on a private Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/wine-env.sh"
wine_env_prefix

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" wine "$@"
fi
exec wine "$@"
