# The scenario files of this folder as tests: natively each plays on a fresh emulated machine
# (setup-sim), in the Windows build against the real Setup.exe under Wine. A scenario names
# its medium, a folder of media/, in a comment line "# medium: NAME".
file(GLOB scenario_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.scn")
foreach(scenario IN LISTS scenario_files)
  get_filename_component(name "${scenario}" NAME_WE)
  file(STRINGS "${scenario}" medium_line REGEX "^# medium: " LIMIT_COUNT 1)
  string(REGEX REPLACE "^# medium: *" "" medium "${medium_line}")
  set(medium_dir "${CMAKE_CURRENT_LIST_DIR}/media/${medium}")
  if(medium STREQUAL "" OR NOT IS_DIRECTORY "${medium_dir}")
    message(FATAL_ERROR "${scenario}: no \"# medium: NAME\" line naming a folder of media/")
  endif()
  if(WIN32)
    if(TARGET Setup AND TARGET wizard-driver)
      add_test(NAME wine.scenario.${name}
               COMMAND bash "${CMAKE_SOURCE_DIR}/tools/run-scenario-wine.sh"
                       --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                       --shots "${CMAKE_BINARY_DIR}/scenario-shots/${name}"
                       "${scenario}" "${medium_dir}")
      # The runs share drive D: of the prefix.
      set_tests_properties(wine.scenario.${name} PROPERTIES RESOURCE_LOCK wine_drive_d TIMEOUT 300)
    endif()
  elseif(TARGET setup-sim)
    add_test(NAME scenario.${name}
             COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/run-native.sh" $<TARGET_FILE:setup-sim>
                     "${scenario}" "${medium_dir}")
  endif()
endforeach()

if(NOT WIN32 AND TARGET setup-sim)
  # A failing line is reported with its number and what was seen, and fails the run.
  add_test(NAME scenario.failures_reported
           COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/check-failures.sh" $<TARGET_FILE:setup-sim>
                   "${CMAKE_CURRENT_LIST_DIR}/media/standard")
endif()
