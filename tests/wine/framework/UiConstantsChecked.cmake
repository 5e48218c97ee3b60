# Fails when a constant of WinUiConstants.h has no check against <windows.h> in
# UiConstantsCheck.cpp.
file(STRINGS "${SOURCE_DIR}/src/platform/WinUiConstants.h" lines REGEX "constexpr [a-z0-9_]+ k[A-Za-z0-9]+ =")
file(READ "${SOURCE_DIR}/src/framework/win32/UiConstantsCheck.cpp" checks)
set(missing)
foreach(line IN LISTS lines)
  string(REGEX REPLACE ".*constexpr [a-z0-9_]+ (k[A-Za-z0-9]+) =.*" "\\1" name "${line}")
  if(NOT checks MATCHES "SETUP_CHECK\\(${name},")
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not checked against <windows.h>: ${missing}")
endif()
