# The install matrix: natively every case of cases.txt as a whole install on an emulated
# machine, compared with its expected dump (matrix.CASE); under Wine the main cases against
# the real Setup.exe, with the state they leave in the prefix checked (wine.matrix.CASE), and
# every case of the NT family in both worlds with the two runs' changes compared
# (wine.diff.CASE).
set(matrix_dir "${CMAKE_CURRENT_LIST_DIR}")
file(STRINGS "${matrix_dir}/cases.txt" matrix_lines REGEX "^[^#]")
set(matrix_cases)
foreach(line IN LISTS matrix_lines)
  string(REGEX MATCH "^[^ \t]+" name "${line}")
  list(APPEND matrix_cases "${name}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${matrix_dir}/cases.txt")

if(WIN32)
  # Types 1 and 2 in the 32-bit prefix, and type 2 in the 64-bit one under WOW64. The medium's
  # programs are the demo's real ones, as the run starts the installed program; mkmedium must
  # be a native one.
  if(SETUP_NATIVE_MKMEDIUM AND TARGET Setup AND TARGET wizard-driver AND TARGET DemoProg)
    foreach(name IN ITEMS nt32-type1 nt32-type2 nt64-type2)
      setup_wine_test(NAME wine.matrix.${name}
               COMMAND bash "${matrix_dir}/run-wine-case.sh"
                       --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                       --work "${CMAKE_BINARY_DIR}/matrix-wine/${name}"
                       "${SETUP_NATIVE_MKMEDIUM}" ${name}
                       Prog.exe=$<TARGET_FILE:DemoProg> Tool.exe=$<TARGET_FILE:DemoTool>
                       Uninstall.exe=$<TARGET_FILE:demo_uninstall>
                       Lang.dll=$<TARGET_FILE:DemoRes> LangChs.dll=$<TARGET_FILE:DemoChs>)
      set_tests_properties(wine.matrix.${name} PROPERTIES TIMEOUT 300)
    endforeach()
    # The differential matrix: each case of the NT family on an emulated machine and under
    # Wine, what the two runs changed compared line by line (run-diff-case.sh, with the known
    # differences of DIFFERENCES.md). setup-sim and prefix-dump come from the native build. A
    # Cancel during the install is left out: how far the install gets before the question is
    # answered depends on real time under Wine, and on the virtual clock on the emulated machine.
    foreach(line IN LISTS matrix_lines)
      string(REGEX MATCHALL "[^ \t]+" fields "${line}")
      list(GET fields 0 name)
      list(GET fields 2 platform)
      list(LENGTH fields count)
      set(stop "-")
      if(count GREATER 11)
        list(GET fields 11 stop)
      endif()
      if(NOT platform STREQUAL "nt" OR stop STREQUAL "cancel-141")
        continue()
      endif()
      setup_wine_test(NAME wine.diff.${name}
               COMMAND bash "${matrix_dir}/run-diff-case.sh"
                       --sim "${SETUP_NATIVE_BUILD_DIR}/tools/setup-sim/setup-sim"
                       --mkmedium "${SETUP_NATIVE_MKMEDIUM}"
                       --prefix-dump "${SETUP_NATIVE_BUILD_DIR}/tools/prefix-dump/prefix-dump"
                       --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                       --work "${CMAKE_BINARY_DIR}/matrix-diff/${name}" ${name}
                       Prog.exe=$<TARGET_FILE:DemoProg> Tool.exe=$<TARGET_FILE:DemoTool>
                       Uninstall.exe=$<TARGET_FILE:demo_uninstall>
                       Lang.dll=$<TARGET_FILE:DemoRes> LangChs.dll=$<TARGET_FILE:DemoChs>)
      set_tests_properties(wine.diff.${name} PROPERTIES TIMEOUT 300)
    endforeach()
  endif()
elseif(TARGET setup-sim AND TARGET mkmedium)
  foreach(name IN LISTS matrix_cases)
    add_test(NAME matrix.${name}
             COMMAND bash "${matrix_dir}/run-matrix.sh" $<TARGET_FILE:setup-sim>
                     $<TARGET_FILE:mkmedium> --work "${CMAKE_BINARY_DIR}/matrix/${name}" ${name})
  endforeach()
endif()
