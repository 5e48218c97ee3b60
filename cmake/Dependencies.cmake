# zlib and minizip. Natively Debian's packages; in the Windows build zlib comes from the
# MinGW package and minizip is compiled from the zlib sources that tools/bootstrap.sh fetched.
if(WIN32)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED)

if(WIN32)
  set(MINIZIP_DIR "${SETUP_DEPS_DIR}/zlib-src/contrib/minizip")
  if(NOT EXISTS "${MINIZIP_DIR}/unzip.c")
    message(FATAL_ERROR "minizip sources not found in ${MINIZIP_DIR}; run tools/bootstrap.sh")
  endif()
  add_library(minizip STATIC "${MINIZIP_DIR}/unzip.c" "${MINIZIP_DIR}/zip.c" "${MINIZIP_DIR}/ioapi.c"
                             "${MINIZIP_DIR}/iowin32.c")
  target_include_directories(minizip SYSTEM PUBLIC "${MINIZIP_DIR}")
  target_compile_options(minizip PRIVATE -w)
  target_link_libraries(minizip PUBLIC ZLIB::ZLIB)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  add_library(minizip INTERFACE)
  target_link_libraries(minizip INTERFACE PkgConfig::MINIZIP ZLIB::ZLIB)
endif()

if(SETUP_TESTS)
  if(WIN32)
    # Debian ships GoogleTest as sources; build them with the cross compiler.
    set(GTEST_SRC /usr/src/googletest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GTEST_SRC} googletest EXCLUDE_FROM_ALL SYSTEM)
    # The Win32 thread model's C++ library has no std::mutex for GoogleTest's notification.
    target_compile_options(gtest PUBLIC
      "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/wine/common/GTestNotification.h")
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
