#!/usr/bin/env bash
# Installs what the native build, the Windows build and the Wine tests need, and fetches the
# minizip sources for the Windows build. Safe to run again; quick when everything is there.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
deps=${SETUP_DEPS_DIR:-$top/.deps}

packages=(
  cmake g++ ninja-build pkg-config zlib1g-dev libminizip-dev googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686 libz-mingw-w64-dev binutils-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xauth imagemagick icoutils liblnk-utils fonts-wqy-microhei chromium
  dpkg-dev clang llvm libclang-rt-14-dev osslsigncode
)

sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

# The zlib source package carries the minizip sources; apt needs a source entry for it.
src_list=/etc/apt/sources.list.d/debian-src.sources
if [ ! -f "$src_list" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
  # Only the main archive: the security archive does not serve every source it lists.
  awk -v RS= -v ORS='\n\n' '!/security/' /etc/apt/sources.list.d/debian.sources |
    sed 's/^Types: deb$/Types: deb-src/' | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ] || [ ! -d "$deps/zlib-src" ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$deps/zlib-src/contrib/minizip/unzip.c" ]; then
  mkdir -p "$deps"
  work=$(mktemp -d "$deps/fetch.XXXXXX")
  (cd "$work" && apt-get source -qq --download-only zlib >/dev/null && dpkg-source -x --no-check ./zlib_*.dsc src >/dev/null)
  rm -rf "$deps/zlib-src"
  mv "$work/src" "$deps/zlib-src"
  rm -rf "$work"
fi
echo "bootstrap: ready (minizip sources in $deps/zlib-src/contrib/minizip)"
