# setup_wine_test(NAME name COMMAND program args...): a Wine test that runs in a prefix and on
# an X display of its own (tools/wine-case.sh), so that the Wine tests run side by side and
# none waits for another's drive D:. The prefixes are copies of templates made once per build
# tree. A program that is a target of this build runs under Wine (tools/wine-run.sh); any
# other program (bash with a script) runs as it is and finds the case's prefixes in
# $SETUP_WINEPREFIX and $SETUP_WINEPREFIX64.
function(setup_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "setup_wine_test needs a NAME and a COMMAND")
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program bash "${CMAKE_SOURCE_DIR}/tools/wine-run.sh" "$<TARGET_FILE:${program}>")
  endif()
  add_test(NAME ${arg_NAME}
           COMMAND bash "${CMAKE_SOURCE_DIR}/tools/wine-case.sh"
                   --templates "${CMAKE_BINARY_DIR}/wine-templates"
                   "${CMAKE_BINARY_DIR}/wine-cases/${arg_NAME}" ${program} ${arg_COMMAND})
endfunction()
