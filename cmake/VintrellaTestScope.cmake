# A test command prefixed with ${VINTRELLA_TEST_SCOPE} runs in a scope of its own
# (tests/harness.py): a TMPDIR that is removed when it ends, with every process still carrying it,
# even when the test is killed. For tests that start Wine, Xvfb or a browser and open no scope
# themselves.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VINTRELLA_TEST_SCOPE ${Python3_EXECUTABLE} -B ${CMAKE_CURRENT_LIST_DIR}/../tests/harness.py
    scope --)
