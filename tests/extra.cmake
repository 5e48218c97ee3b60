# Test targets beyond the one binary per folder.
if(WIN32)
  if(TARGET platform_tests)
    include("${CMAKE_CURRENT_LIST_DIR}/wine/platform/CMakeLists.txt")
  endif()
  if(TARGET prepare_tests)
    include("${CMAKE_CURRENT_LIST_DIR}/wine/prepare/CMakeLists.txt")
  endif()
  if(TARGET framework_tests)
    include("${CMAKE_CURRENT_LIST_DIR}/wine/framework/CMakeLists.txt")
  endif()
  if(TARGET install_tests)
    # The driver steps once more in a 64-bit prefix, where the 32-bit setup runs under WOW64
    # with the system folder redirection of 64-bit Windows.
    setup_wine_test(NAME wine.install_wow64 COMMAND install_tests --gtest_filter=DriverStepsWineTest.*)
    set_tests_properties(wine.install_wow64 PROPERTIES ENVIRONMENT SETUP_WINE64=1)
  endif()
  if(TARGET payload_tests)
    # File times are restored as local time with that date's daylight saving; the machine's
    # zone is usually UTC, so run once more in a zone that has it.
    setup_wine_test(NAME wine.payload_daylight_saving COMMAND payload_tests)
    set_tests_properties(wine.payload_daylight_saving PROPERTIES ENVIRONMENT TZ=Europe/Berlin)
  endif()
endif()

# The emulated platform against the real functions on the same inputs.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/differential" "${CMAKE_BINARY_DIR}/tests/differential")

# The scenario files, natively and under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/scenarios/scenarios.cmake")

# Whole installs, natively compared with expected dumps and under Wine checked in the prefix.
include("${CMAKE_CURRENT_LIST_DIR}/matrix/matrix.cmake")

# Malformed media natively, their main rows under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/hostile/hostile.cmake")

# Setup.exe signed by mkmedium sign, under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/signing/signing.cmake")

# The medium preview of the demo media, opened in headless Chromium.
include("${CMAKE_CURRENT_LIST_DIR}/preview/preview.cmake")

# The size budget of the release Setup.exe.
include("${CMAKE_CURRENT_LIST_DIR}/release/release.cmake")
