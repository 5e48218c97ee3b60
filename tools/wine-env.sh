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

# wine_env_make_prefix ARCH COMMAND...: makes $WINEPREFIX with COMMAND when it is missing. With
# a template named ($SETUP_WINE_TEMPLATE for win32, $SETUP_WINE_TEMPLATE64 for win64) the prefix
# is a copy of the template, which is made first when it is missing: a copy takes about a
# second, a new prefix ten to twenty.
wine_env_make_prefix() {
  local arch=$1
  shift
  wine_env_quiet
  local template=
  case $arch in
    win32) template=${SETUP_WINE_TEMPLATE:-} ;;
    win64) template=${SETUP_WINE_TEMPLATE64:-} ;;
  esac
  [ "$template" != "$WINEPREFIX" ] || template=
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      if [ -n "$template" ]; then
        (
          unset SETUP_WINE_TEMPLATE SETUP_WINE_TEMPLATE64
          WINEPREFIX=$template
          wine_env_make_template "$arch" "$@"
        )
        rm -rf "$WINEPREFIX"
        cp -a "$template" "$WINEPREFIX"
      else
        wine_env_boot_prefix "$arch" "$@"
      fi
    fi
  ) 9>"$(dirname "$WINEPREFIX")/.prefix.lock"
}

# Quiet Wine: no debug output, no Mono or Gecko install prompts, and no menu entries or
# desktop files in the home folder.
wine_env_quiet() {
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}
}

# Makes the templates $SETUP_WINE_TEMPLATE (32-bit) and $SETUP_WINE_TEMPLATE64 (64-bit) side by
# side, those that are missing.
wine_env_make_templates() {
  wine_env_quiet
  (WINEPREFIX=$SETUP_WINE_TEMPLATE wine_env_make_template win32 wineboot) &
  (
    export WINEPREFIX=$SETUP_WINE_TEMPLATE64 WINELOADER=${WINELOADER:-/usr/lib/wine/wine64}
    wine_env_make_template win64 "$WINELOADER" wineboot
  ) &
  wait
}

# wine_env_make_template ARCH COMMAND...: makes the template $WINEPREFIX when it is missing, in
# a folder of its own that is renamed when the prefix is complete, so that a run cut short
# leaves no half-made template behind.
wine_env_make_template() {
  local arch=$1 final=$WINEPREFIX
  shift
  mkdir -p "$(dirname "$final")"
  (
    flock 9
    if [ ! -f "$final/system.reg" ]; then
      export WINEPREFIX=$final.new
      rm -rf "$WINEPREFIX"
      wine_env_boot_prefix "$arch" "$@"
      rm -rf "$final"
      mv "$WINEPREFIX" "$final"
    fi
  ) 9>"$(dirname "$final")/.template.lock"
}

# wine_env_boot_prefix ARCH COMMAND...: makes a new prefix $WINEPREFIX with COMMAND (wineboot)
# and waits until its server has ended.
wine_env_boot_prefix() {
  local arch=$1
  shift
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
  # A new prefix links the user's Desktop, Documents and other folders to the home folder,
  # which every prefix would then share (and the links of one run would land beside another's):
  # they become folders of the prefix.
  local link
  find "$WINEPREFIX/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
    rm -f "$link" && mkdir -p "$link"
  done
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
    # A server that another run started on the same display at the same moment holds the lock.
    if [ -S "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null &&
      [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$xvfb_pid" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
  return 1
}
