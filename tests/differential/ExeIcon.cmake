# The icon writer in both worlds: Wine's resource update and the emulated machine's give the
# same programs the same icon; the resource trees, the new resources' bytes and the programs'
# start must agree. The programs are the demo's and a sample with many resources and a section
# after them, all stripped, as the setup's installed programs are.
setup_executable(exeicon_probe SOURCES "${CMAKE_CURRENT_LIST_DIR}/ExeIconProbeWin32.cpp"
                 LINK platform_win32 setup_core)

add_executable(ResourceSample WIN32 "${CMAKE_CURRENT_LIST_DIR}/ResourceSample.c"
                                    "${CMAKE_CURRENT_LIST_DIR}/ResourceSample.rc")
target_include_directories(ResourceSample PRIVATE "${CMAKE_SOURCE_DIR}/resources/assets")
target_compile_options(ResourceSample PRIVATE ${SETUP_WARNINGS})
target_link_options(ResourceSample PRIVATE -static-libgcc -s)
# The same program with its symbols, for Wine's expected difference on unstripped programs.
add_executable(ResourceSampleSymbols WIN32 "${CMAKE_CURRENT_LIST_DIR}/ResourceSample.c"
                                           "${CMAKE_CURRENT_LIST_DIR}/ResourceSample.rc")
target_include_directories(ResourceSampleSymbols PRIVATE "${CMAKE_SOURCE_DIR}/resources/assets")
target_compile_options(ResourceSampleSymbols PRIVATE ${SETUP_WARNINGS})
target_link_options(ResourceSampleSymbols PRIVATE -static-libgcc)
set_target_properties(ResourceSampleSymbols PROPERTIES OUTPUT_NAME ResourceSample-symbols)

add_test(NAME wine.differential.exeicon
         COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/compare-exeicons.sh"
                 "${SETUP_NATIVE_BUILD_DIR}/tests/differential/exeicon_probe"
                 "$<TARGET_FILE:exeicon_probe>" "${CMAKE_SOURCE_DIR}/tools/wine-run.sh"
                 "${CMAKE_SOURCE_DIR}/resources/assets/app.ico"
                 "$<TARGET_FILE:DemoProg>" "$<TARGET_FILE:DemoTool>"
                 "$<TARGET_FILE:demo_uninstall>" "$<TARGET_FILE:DemoRes>"
                 "$<TARGET_FILE:ResourceSample>" "$<TARGET_FILE:ResourceSampleSymbols>")
set_tests_properties(wine.differential.exeicon PROPERTIES SKIP_RETURN_CODE 77)
