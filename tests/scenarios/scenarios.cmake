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
      setup_wine_test(NAME wine.scenario.${name}
               COMMAND bash "${CMAKE_SOURCE_DIR}/tools/run-scenario-wine.sh"
                       --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                       --shots "${CMAKE_BINARY_DIR}/scenario-shots/${name}"
                       "${scenario}" "${medium_dir}")
      set_tests_properties(wine.scenario.${name} PROPERTIES TIMEOUT 300)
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

# The demo walk (demo/demo.scn) on the demo medium, from its first window to the program that
# the finish starts. Under Wine the medium is the real one (the demo_medium target, with the
# demo programs built for Windows; it needs a native mkmedium, which tools/test-all.sh names);
# natively the same tree is packed with placeholders for the programs, as the emulated machine
# runs none.
set(demo_scenario "${CMAKE_SOURCE_DIR}/demo/demo.scn")
if(WIN32)
  if(TARGET demo_medium AND TARGET wizard-driver)
    setup_wine_test(NAME wine.scenario.demo
             COMMAND bash "${CMAKE_SOURCE_DIR}/tools/run-scenario-wine.sh"
                     --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                     --shots "${CMAKE_BINARY_DIR}/scenario-shots/demo"
                     "${demo_scenario}" "${SETUP_DEMO_MEDIUM}")
    set_tests_properties(wine.scenario.demo PROPERTIES TIMEOUT 300)
  endif()
elseif(TARGET setup-sim AND TARGET mkmedium)
  set(demo_sim_tree "${CMAKE_BINARY_DIR}/demo-sim/tree")
  set(demo_sim_medium "${CMAKE_BINARY_DIR}/demo-sim/medium")
  set(placeholders)
  foreach(program IN ITEMS DemoProg.exe DemoTool.exe Uninstall.exe DemoRes.dll DemoChs.dll)
    set(placeholder "${CMAKE_BINARY_DIR}/demo-sim/programs/${program}")
    file(WRITE "${placeholder}" "A placeholder of ${program}: the emulated machine runs no program.\n")
    list(APPEND placeholders "${placeholder}")
  endforeach()
  list(JOIN placeholders "|" placeholder_list)
  file(GLOB_RECURSE demo_payload CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/demo/payload/*")
  add_custom_command(
    OUTPUT "${demo_sim_medium}/Setup.ini"
    COMMAND "${CMAKE_COMMAND}" "-DTREE=${demo_sim_tree}" "-DPAYLOAD=${CMAKE_SOURCE_DIR}/demo/payload"
            "-DICON=${CMAKE_SOURCE_DIR}/resources/assets/app.ico" "-DBIN_FILES=${placeholder_list}"
            -P "${CMAKE_SOURCE_DIR}/demo/LayoutTree.cmake"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${demo_sim_medium}"
    COMMAND $<TARGET_FILE:mkmedium> build "${demo_sim_tree}" "${demo_sim_medium}"
            --ini "${CMAKE_SOURCE_DIR}/demo/Setup.ini"
    DEPENDS mkmedium ${demo_payload} "${CMAKE_SOURCE_DIR}/demo/Setup.ini"
            "${CMAKE_SOURCE_DIR}/demo/LayoutTree.cmake"
    COMMENT "Packing the demo medium for the emulated machine"
    VERBATIM)
  add_custom_target(demo_medium_sim ALL DEPENDS "${demo_sim_medium}/Setup.ini")
  add_test(NAME scenario.demo
           COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/run-native.sh" $<TARGET_FILE:setup-sim>
                   "${demo_scenario}" "${demo_sim_medium}")
endif()

# The branded demo medium: the demo walk with the program icons replaced, for each [OEM] Update.
include("${CMAKE_SOURCE_DIR}/demo/brand/BrandMedia.cmake")
