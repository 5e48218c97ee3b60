# The release Setup.exe keeps under 900 KB (900,000 bytes, the stricter reading) with every
# resource in it.
if(WIN32 AND TARGET Setup AND CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  add_test(NAME release.setup_size
           COMMAND "${CMAKE_COMMAND}" -DFILE=$<TARGET_FILE:Setup> -DLIMIT=900000
                   -P "${CMAKE_CURRENT_LIST_DIR}/check-size.cmake")
endif()
