# The same commit gives the same bytes wherever and whenever it is built: no path of the source or
# build tree goes into an object, a debug section or a binary, and nothing stamps the time.
# GCC and clang try the last map first, so the build tree, which may lie inside the source tree,
# comes after it.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=/vintrella"
                    "-ffile-prefix-map=${CMAKE_BINARY_DIR}=/vintrella/build")
# A PE header's link time is the only clock in Vintrell.scr; MinGW's linker then leaves it zero.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
