# Test helpers: GoogleTest from Debian's sources, native tests (plain and sanitized), and Windows
# test programs run under Wine in the build tree's private prefix on a private Xvfb display.

set(VINTRELLA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(BUILD_TESTING)
  if(NOT EXISTS ${VINTRELLA_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${VINTRELLA_GTEST_SOURCE_DIR}: "
                        "run scripts/bootstrap")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${VINTRELLA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()

set(VINTRELLA_SCRIPTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../scripts)
cmake_path(NORMAL_PATH VINTRELLA_SCRIPTS_DIR)

include(${CMAKE_CURRENT_LIST_DIR}/VintrellaTestScope.cmake)

if(WIN32)
  # The ready Wine prefix of this build's tests, which each test copies for itself.
  set(VINTRELLA_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
  # Each test program runs in a Wine sandbox of its own (a prefix copy, an Xvfb, a wineserver, a
  # TMPDIR), so that the Windows tests run side by side and leave nothing behind.
  set(VINTRELLA_WINE_SANDBOX ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine_sandbox.py)
  cmake_path(NORMAL_PATH VINTRELLA_WINE_SANDBOX)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${Python3_EXECUTABLE} -B ${VINTRELLA_WINE_SANDBOX} run --)
  # The Wine environment as scripts/wine-settings states it, for everything the tests start.
  set(VINTRELLA_WINE_SETTINGS ${VINTRELLA_SCRIPTS_DIR}/wine-settings)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VINTRELLA_WINE_SETTINGS})
  file(STRINGS ${VINTRELLA_WINE_SETTINGS} VINTRELLA_WINE_ENVIRONMENT
       REGEX "^[A-Za-z_][A-Za-z0-9_]*=")
  list(APPEND VINTRELLA_WINE_ENVIRONMENT "VINTRELLA_WINE_STATE=${VINTRELLA_WINE_STATE}")
  if(BUILD_TESTING)
    add_test(NAME wine_env_setup COMMAND ${VINTRELLA_SCRIPTS_DIR}/wine-env prepare)
    set_tests_properties(wine_env_setup PROPERTIES FIXTURES_SETUP wine_env
                         ENVIRONMENT "${VINTRELLA_WINE_ENVIRONMENT}")
  endif()
endif()

# Marks tests as needing the ready Wine prefix; extra ENVIRONMENT entries may follow. Each test
# has a sandbox of its own, so a RESOURCE_LOCK is only for what tests share outside Wine.
function(vintrella_wine_test_properties)
  cmake_parse_arguments(ARG "" "" "TESTS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  set_tests_properties(${ARG_TESTS} PROPERTIES
    FIXTURES_REQUIRED wine_env
    ENVIRONMENT "${VINTRELLA_WINE_ENVIRONMENT};${ARG_ENVIRONMENT}")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${ARG_TESTS} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()

# vintrella_add_gtests(TARGET t): one ctest test per GoogleTest case of a Linux test program,
# named t.Suite.Case. Natively the program lists its cases at build time; a cross-built one
# cannot run then, so its cases come from its sources and each runs under the emulator.
function(vintrella_add_gtests)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  if(CMAKE_CROSSCOMPILING)
    gtest_add_tests(TARGET ${ARG_TARGET} TEST_PREFIX "${ARG_TARGET}.")
  else()
    gtest_discover_tests(${ARG_TARGET} TEST_PREFIX "${ARG_TARGET}.")
  endif()
endfunction()

# A cross-built Linux program runs under the emulator; tests that start programs themselves get
# its command line as one line, its program by absolute path.
if(CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  list(POP_FRONT emulator emulator_program)
  find_program(VINTRELLA_EMULATOR_PROGRAM ${emulator_program} REQUIRED)
  list(JOIN emulator " " emulator_arguments)
  set(VINTRELLA_EMULATOR_LINE "${VINTRELLA_EMULATOR_PROGRAM} ${emulator_arguments}")
endif()

# vintrella_test_program(TARGET t OUT var): a path that runs program t with the arguments it is
# given, for a test that starts the program itself: the program natively; in a cross build a
# generated script that becomes the emulator running it, so the process is still the program's.
function(vintrella_test_program)
  cmake_parse_arguments(ARG "" "TARGET;OUT" "" ${ARGN})
  if(NOT CMAKE_CROSSCOMPILING)
    set(${ARG_OUT} $<TARGET_FILE:${ARG_TARGET}> PARENT_SCOPE)
    return()
  endif()
  set(script ${CMAKE_BINARY_DIR}/emulated/${ARG_TARGET})
  file(GENERATE OUTPUT ${script}
       CONTENT "#!/bin/sh\nexec ${VINTRELLA_EMULATOR_LINE} $<TARGET_FILE:${ARG_TARGET}> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${ARG_OUT} ${script} PARENT_SCOPE)
endfunction()

# vintrella_add_core_test(NAME n SOURCES files... [LIBS libs...])
# A GoogleTest program over the portable core. Natively it is built twice, plain and under
# AddressSanitizer + UndefinedBehaviorSanitizer; in the Windows build it runs under Wine.
function(vintrella_add_core_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE vintrella_core ${ARG_LIBS} GTest::gtest_main)
  if(WIN32)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    vintrella_wine_test_properties(TESTS ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES LABELS core)
  else()
    vintrella_add_gtests(TARGET ${ARG_NAME})
    set(sanitized ${ARG_NAME}_asan)
    add_executable(${sanitized} ${ARG_SOURCES})
    target_link_libraries(${sanitized} PRIVATE vintrella_core_asan ${ARG_LIBS} GTest::gtest_main)
    target_compile_options(${sanitized} PRIVATE ${VINTRELLA_SANITIZER_FLAGS})
    target_link_options(${sanitized} PRIVATE ${VINTRELLA_SANITIZER_FLAGS})
    add_test(NAME ${sanitized} COMMAND ${sanitized})
    set_tests_properties(${sanitized} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=${VINTRELLA_ASAN_OPTIONS};UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
  endif()
endfunction()

# vintrella_add_wine_test(NAME n SOURCES files... [LIBS libs...] [RESOURCE_LOCK lock]
#                         [ENVIRONMENT VAR=value...] [NO_GTEST_MAIN])
# A Windows test program (GoogleTest) run under Wine in a sandbox of its own; GUI subsystem so it
# behaves like the program.
function(vintrella_add_wine_test)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_GTEST_MAIN" "NAME;RESOURCE_LOCK" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES} ${VINTRELLA_TEST_MANIFEST_RC})
  if(ARG_NO_GTEST_MAIN)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  vintrella_wine_test_properties(TESTS ${ARG_NAME} ENVIRONMENT "${ARG_ENVIRONMENT}"
                                 RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
endfunction()

set(VINTRELLA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
# LeakSanitizer stops the program under user-mode emulation; the other checks work there.
if(CMAKE_CROSSCOMPILING)
  set(VINTRELLA_ASAN_OPTIONS detect_leaks=0:abort_on_error=1)
else()
  set(VINTRELLA_ASAN_OPTIONS detect_leaks=1:abort_on_error=1)
endif()
