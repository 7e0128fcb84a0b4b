# The shipped program stays within the size it is known by: a bare Windows gets one small file.
#   cmake -DBINARY=Vintrell.scr -DLIMIT=bytes -P check_size.cmake
file(SIZE "${BINARY}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${BINARY} is ${size} bytes, over its bound of ${LIMIT}")
endif()
message(STATUS "${BINARY}: ${size} bytes (bound ${LIMIT})")
