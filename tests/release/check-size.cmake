# cmake -DFILE=Setup.exe -DLIMIT=BYTES -P check-size.cmake: fails when the release Setup.exe has
# grown beyond its budget, and prints its size either way. The map file beside it
# (Setup.exe.map) says what takes the space.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, over its budget of ${LIMIT} bytes")
endif()
math(EXPR left "${LIMIT} - ${size}")
message(STATUS "${FILE} is ${size} bytes, ${left} under its budget of ${LIMIT}")
