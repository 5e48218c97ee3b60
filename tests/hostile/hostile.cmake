# Malformed media and faults of the machine: natively every case of run-hostile.py that the
# emulated machine can show (hostile.CASE), under Wine its main rows and the faults of the
# machine against the real Setup.exe (wine.hostile.CASE).
find_package(Python3 COMPONENTS Interpreter)
set(hostile_script "${CMAKE_CURRENT_LIST_DIR}/run-hostile.py")
if(NOT Python3_Interpreter_FOUND)
  return()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${hostile_script}")
execute_process(COMMAND "${Python3_EXECUTABLE}" "${hostile_script}" --mkmedium - --list
                OUTPUT_VARIABLE hostile_lines OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE "\n" ";" hostile_lines "${hostile_lines}")

if(WIN32)
  # The medium is made by a native mkmedium, as for the install matrix.
  if(SETUP_NATIVE_MKMEDIUM AND TARGET Setup AND TARGET wizard-driver)
    foreach(line IN LISTS hostile_lines)
      if(NOT line MATCHES " wine(-only)?$")
        continue()
      endif()
      string(REGEX REPLACE " .*" "" name "${line}")
      # Each row in a prefix of its own: the faults of the machine change the prefix.
      setup_wine_test(NAME wine.hostile.${name}
                      COMMAND "${Python3_EXECUTABLE}" "${hostile_script}" --wine
                              --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                              --mkmedium "${SETUP_NATIVE_MKMEDIUM}"
                              --work "${CMAKE_BINARY_DIR}/hostile-wine/${name}" ${name})
      set_tests_properties(wine.hostile.${name} PROPERTIES TIMEOUT 300)
    endforeach()
  endif()
elseif(TARGET setup-sim AND TARGET mkmedium)
  foreach(line IN LISTS hostile_lines)
    if(line MATCHES " wine-only$")
      continue()
    endif()
    string(REGEX REPLACE " .*" "" name "${line}")
    add_test(NAME hostile.${name}
             COMMAND "${Python3_EXECUTABLE}" "${hostile_script}" --sim $<TARGET_FILE:setup-sim>
                     --mkmedium $<TARGET_FILE:mkmedium>
                     --work "${CMAKE_BINARY_DIR}/hostile/${name}" ${name})
    set_tests_properties(hostile.${name} PROPERTIES TIMEOUT 240)
  endforeach()
endif()
