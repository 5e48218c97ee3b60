# Sourced by the scripts that run Windows programs: the project's Wine prefix and a private X
# display. Needs $top (the repository) to be set.

# The prefix under the build folder (made on first use), quiet, with no Mono or Gecko install
# prompts. It is a 32-bit prefix: with the 64-bit loader installed as well, Wine would
# otherwise make a 64-bit one.
wine_env_prefix() {
  export WINEPREFIX=${SETUP_WINEPREFIX:-$top/build/wine/prefix}
  wine_env_make_prefix win32 wineboot
}

# A 64-bit prefix of its own, in which the 32-bit programs run under WOW64 with the system
# folder redirection of 64-bit Windows. Wine runs them from the 64-bit loader.
wine_env_prefix64() {
  export WINEPREFIX=${SETUP_WINEPREFIX64:-$top/build/wine64/prefix}
  export WINELOADER=${WINELOADER:-/usr/lib/wine/wine64}
  wine_env_make_prefix win64 "$WINELOADER" wineboot
}

# wine_env_make_prefix ARCH COMMAND...: makes $WINEPREFIX with COMMAND when it is missing.
wine_env_make_prefix() {
  local arch=$1
  shift
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      WINEARCH=$arch "$@" -i >/dev/null 2>&1 || true
      # The setup's Chinese texts are drawn in a Chinese font, as a Chinese system links its
      # dialog fonts to one; without it they show as empty boxes in the screenshots.
      local loader=("${@:1:$#-1}") face
      [ ${#loader[@]} -gt 0 ] || loader=(wine)
      for face in "MS Sans Serif" "Microsoft Sans Serif" "Tahoma" "MS Shell Dlg"; do
        "${loader[@]}" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
          /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
      done
      wineserver -w
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.prefix.lock"
}

# Starts an Xvfb on the first free display from $1 to $2, exports DISPLAY and sets xvfb_pid
# (the caller ends it). Returns 1 when no display could be had.
wine_env_xvfb() {
  local n
  xvfb_pid=
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  return 1
}
