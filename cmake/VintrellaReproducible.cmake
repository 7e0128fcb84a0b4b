# The same commit gives the same bytes wherever and whenever it is built: no path of the source or
# build tree goes into an object, a debug section or a binary, and nothing stamps the time.
# The path maps are for releases (scripts/release turns them on): in a working tree, debuggers and
# test messages want the real paths. GCC and clang try the last map first, so the build tree, which
# may lie inside the source tree, comes after it.
option(VINTRELLA_REPRODUCIBLE "Map the source and build paths out of every object" OFF)
if(VINTRELLA_REPRODUCIBLE)
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=/vintrella"
                      "-ffile-prefix-map=${CMAKE_BINARY_DIR}=/vintrella/build")
endif()
# A PE header's link time is the only clock in Vintrell.scr; MinGW's linker then leaves it zero.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
# objcopy rewrites a PE header and stamps it with the time it runs, or with SOURCE_DATE_EPOCH when
# that is set: a command prefix that gives it the release's time, or zero as the linker left it.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(VINTRELLA_BUILD_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(VINTRELLA_BUILD_EPOCH 0)
endif()
set(VINTRELLA_FIXED_TIME ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VINTRELLA_BUILD_EPOCH})
