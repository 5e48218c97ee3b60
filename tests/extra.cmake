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
  if(TARGET payload_tests)
    # File times are restored as local time with that date's daylight saving; the machine's
    # zone is usually UTC, so run once more in a zone that has it.
    add_test(NAME wine.payload_daylight_saving COMMAND payload_tests)
    set_tests_properties(wine.payload_daylight_saving PROPERTIES ENVIRONMENT TZ=Europe/Berlin)
  endif()
endif()

# The emulated platform against the real functions on the same inputs.
add_subdirectory("${CMAKE_CURRENT_LIST_DIR}/differential" "${CMAKE_BINARY_DIR}/tests/differential")

# The scenario files, natively and under Wine.
include("${CMAKE_CURRENT_LIST_DIR}/scenarios/scenarios.cmake")
