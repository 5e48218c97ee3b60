# The branded demo medium, for [OEM] Update 0, 1 and 2, installed by the demo walk and checked
# where it was installed (check-brand.sh): natively on an emulated machine as scenario.brand_N,
# in the Windows build under Wine as wine.scenario.brand_N. Each run makes its medium with
# mkmedium from the demo tree, this folder's Setup.ini.in and brand icons. The [Icon] programs
# must be real program files, since their icons are replaced: under Wine the demo's own, and
# natively the same sources built with the MinGW C compiler when there is one.
set(brand_dir "${CMAKE_CURRENT_LIST_DIR}")
set(brand_updates 0 1 2)

if(WIN32)
  if(SETUP_NATIVE_MKMEDIUM AND TARGET Setup AND TARGET wizard-driver AND TARGET DemoProg)
    set(brand_bin "$<TARGET_FILE:DemoProg>|$<TARGET_FILE:DemoTool>|$<TARGET_FILE:demo_uninstall>|$<TARGET_FILE:DemoRes>|$<TARGET_FILE:DemoChs>")
    foreach(update IN LISTS brand_updates)
      setup_wine_test(NAME wine.scenario.brand_${update}
               COMMAND bash "${brand_dir}/check-brand.sh" wine
                       --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                       --mkmedium "${SETUP_NATIVE_MKMEDIUM}" --cmake "${CMAKE_COMMAND}"
                       --bin "${brand_bin}" --work "${CMAKE_BINARY_DIR}/brand-wine/update${update}"
                       ${update})
      set_tests_properties(wine.scenario.brand_${update} PROPERTIES TIMEOUT 300)
    endforeach()
  endif()
elseif(TARGET setup-sim AND TARGET mkmedium)
  find_program(SETUP_MINGW_CC NAMES i686-w64-mingw32-gcc)
  find_program(SETUP_MINGW_WINDRES NAMES i686-w64-mingw32-windres)
  if(NOT SETUP_MINGW_CC OR NOT SETUP_MINGW_WINDRES)
    message(STATUS "No i686-w64-mingw32-gcc and windres: the branded demo's native checks are left out")
    return()
  endif()
  # The programs as the Windows build makes them; the language libraries stay placeholders.
  set(programs_dir "${CMAKE_BINARY_DIR}/demo-brand/programs")
  set(mingw_flags -municode -mwindows -static-libgcc -s -O2 -DUNICODE -D_UNICODE)
  set(demo_src "${CMAKE_SOURCE_DIR}/demo/src")
  add_custom_command(
    OUTPUT "${programs_dir}/DemoProg.exe" "${programs_dir}/DemoTool.exe"
           "${programs_dir}/Uninstall.exe"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${programs_dir}"
    COMMAND "${SETUP_MINGW_WINDRES}" -I "${CMAKE_SOURCE_DIR}/resources/assets"
            "${demo_src}/DemoProg.rc" -O coff -o "${programs_dir}/DemoProg.res.o"
    COMMAND "${SETUP_MINGW_CC}" ${mingw_flags} "${demo_src}/DemoProg.c"
            "${programs_dir}/DemoProg.res.o" -o "${programs_dir}/DemoProg.exe"
    COMMAND "${SETUP_MINGW_CC}" ${mingw_flags} "${demo_src}/DemoTool.c"
            -o "${programs_dir}/DemoTool.exe"
    COMMAND "${SETUP_MINGW_CC}" ${mingw_flags} "${demo_src}/Uninstall.c"
            -o "${programs_dir}/Uninstall.exe"
    DEPENDS "${demo_src}/DemoProg.c" "${demo_src}/DemoProg.rc" "${demo_src}/DemoTool.c"
            "${demo_src}/Uninstall.c" "${CMAKE_SOURCE_DIR}/resources/assets/app.ico"
    COMMENT "Building the demo programs for the branded demo's native checks"
    VERBATIM)
  add_custom_target(demo_brand_programs ALL
    DEPENDS "${programs_dir}/DemoProg.exe" "${programs_dir}/DemoTool.exe"
            "${programs_dir}/Uninstall.exe")
  set(brand_bin "${programs_dir}/DemoProg.exe|${programs_dir}/DemoTool.exe|${programs_dir}/Uninstall.exe")
  foreach(library IN ITEMS DemoRes.dll DemoChs.dll)
    file(WRITE "${programs_dir}/${library}"
         "A placeholder of ${library}: the emulated machine runs no program.\n")
    string(APPEND brand_bin "|${programs_dir}/${library}")
  endforeach()
  foreach(update IN LISTS brand_updates)
    add_test(NAME scenario.brand_${update}
             COMMAND bash "${brand_dir}/check-brand.sh" native --sim $<TARGET_FILE:setup-sim>
                     --mkmedium $<TARGET_FILE:mkmedium> --cmake "${CMAKE_COMMAND}"
                     --bin "${brand_bin}" --work "${CMAKE_BINARY_DIR}/demo-brand/update${update}"
                     ${update})
  endforeach()
endif()
