# Fails when a constant of CONSTANTS (a header of our own values) has no check against
# <windows.h> in CHECKS. Run with -DCONSTANTS=... -DCHECKS=... (paths).
file(STRINGS "${CONSTANTS}" lines REGEX "constexpr [a-z0-9_]+ k[A-Za-z0-9]+ =")
file(READ "${CHECKS}" checks)
set(missing)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*constexpr [a-z0-9_]+ (k[A-Za-z0-9]+) =.*" "\\1" name "${line}")
  if(NOT checks MATCHES "SETUP_CHECK\\(${name},")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not checked against <windows.h> in ${CHECKS}: ${missing}")
endif()
