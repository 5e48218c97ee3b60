# Sourced by the compare-*.sh scripts: the checks of their two probes, and the Windows path of a
# host path for the Windows probe.

# need_probes NATIVE_PROBE WINDOWS_PROBE: ends the script when either probe is missing.
need_probes() {
  if [ ! -x "$1" ]; then
    echo "native probe not found: $1" >&2
    echo "build it first (cmake --build <native build> --target $(basename "$1")) or point" \
         "SETUP_NATIVE_BUILD_DIR at the native build tree" >&2
    exit 1
  fi
  if [ ! -f "$2" ]; then
    echo "Windows probe not found: $2" >&2
    exit 1
  fi
}

# Wine's Z: drive is the host's root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
