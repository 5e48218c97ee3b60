# The medium preview (tools/preview-medium.sh) of the demo medium and of the branded demo
# medium, each opened in headless Chromium with every picture checked. The walks run under
# Wine; prefix-dump comes from the native build, the branded medium is made with the native
# mkmedium from the demo's programs built for Windows.
if(NOT WIN32)
  return()
endif()
if(NOT (TARGET Setup AND TARGET wizard-driver))
  return()
endif()
set(preview_check "${CMAKE_CURRENT_LIST_DIR}/check-preview.sh")
set(preview_tools --setup $<TARGET_FILE:Setup> --driver $<TARGET_FILE:wizard-driver>
                  --prefix-dump "${SETUP_NATIVE_BUILD_DIR}/tools/prefix-dump/prefix-dump")
if(TARGET demo_medium)
  setup_wine_test(NAME wine.preview.demo
           COMMAND bash "${preview_check}" ${preview_tools}
                   --work "${CMAKE_BINARY_DIR}/preview/demo" --medium "${SETUP_DEMO_MEDIUM}")
  set_tests_properties(wine.preview.demo PROPERTIES TIMEOUT 300)
endif()
if(SETUP_NATIVE_MKMEDIUM AND TARGET DemoProg)
  setup_wine_test(NAME wine.preview.brand
           COMMAND bash "${preview_check}" ${preview_tools}
                   --work "${CMAKE_BINARY_DIR}/preview/brand" --brand 1
                   --mkmedium "${SETUP_NATIVE_MKMEDIUM}" --cmake "${CMAKE_COMMAND}"
                   --bin "$<TARGET_FILE:DemoProg>|$<TARGET_FILE:DemoTool>|$<TARGET_FILE:demo_uninstall>|$<TARGET_FILE:DemoRes>|$<TARGET_FILE:DemoChs>")
  set_tests_properties(wine.preview.brand PROPERTIES TIMEOUT 300)
endif()
