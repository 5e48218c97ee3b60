# The signed Setup.exe under Wine: signed by the native mkmedium (SETUP_NATIVE_MKMEDIUM) with a
# throwaway key, verified, and started on a scenario that opens the language dialog and
# cancels it.
if(WIN32 AND TARGET Setup AND TARGET wizard-driver AND SETUP_NATIVE_MKMEDIUM)
  find_program(SETUP_OSSLSIGNCODE osslsigncode)
  find_program(SETUP_OPENSSL openssl)
  if(SETUP_OSSLSIGNCODE AND SETUP_OPENSSL)
    setup_wine_test(NAME wine.signed_setup
             COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/run-signed-wine.sh" "${SETUP_NATIVE_MKMEDIUM}"
                     $<TARGET_FILE:Setup> $<TARGET_FILE:wizard-driver>
                     "${CMAKE_SOURCE_DIR}/tests/scenarios/language-cancel.scn"
                     "${CMAKE_SOURCE_DIR}/tests/scenarios/media/standard"
                     "${CMAKE_BINARY_DIR}/scenario-shots/signed-setup")
    set_tests_properties(wine.signed_setup PROPERTIES TIMEOUT 300)
  endif()
endif()
