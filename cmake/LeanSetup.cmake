# setup_make_lean(TARGET LIBRARIES... HOT_DIRS dirs...): the release Setup.exe as small as it
# can be where that costs no speed. The code of the libraries is optimised for size, except the
# sources under HOT_DIRS (the payload's unpacking and expansion), which keep the optimisation
# of the build type; every function and datum gets a section of its own so that the linker can
# drop what nothing uses; the program is linked without symbols and with a map file beside it
# (TARGET.map) that says what takes the space.
function(setup_make_lean target)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;HOT_DIRS" ${ARGN})
  set(release "$<CONFIG:Release,MinSizeRel>")
  foreach(lib IN LISTS ARG_LIBRARIES target)
    target_compile_options(${lib} PRIVATE "$<${release}:-ffunction-sections;-fdata-sections>")
    get_target_property(sources ${lib} SOURCES)
    get_target_property(source_dir ${lib} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
      set(hot FALSE)
      foreach(dir IN LISTS ARG_HOT_DIRS)
        cmake_path(IS_PREFIX dir "${path}" NORMALIZE is_hot)
        if(is_hot)
          set(hot TRUE)
        endif()
      endforeach()
      if(NOT hot AND path MATCHES "\\.(cpp|c)$")
        set_property(SOURCE "${source}" DIRECTORY "${source_dir}" APPEND PROPERTY COMPILE_OPTIONS
                     "$<${release}:-Os>")
      endif()
    endforeach()
  endforeach()
  target_link_options(${target} PRIVATE
    "$<${release}:-s;-Wl,--gc-sections;-Wl,-Map,$<TARGET_FILE:${target}>.map>")
endfunction()
