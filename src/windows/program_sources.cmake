# The program's modules without its entry (Vintrell.cpp), so in-process tests can link them; the
# saver's tick apart, for the benchmark builds that bring their own.
set(VINTRELLA_PROGRAM_SOURCES_BUT_TICK ${CMAKE_CURRENT_LIST_DIR}/SSUCfg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSUMain.cpp ${CMAKE_CURRENT_LIST_DIR}/SaverInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp)
set(VINTRELLA_PROGRAM_SOURCES ${VINTRELLA_PROGRAM_SOURCES_BUT_TICK}
    ${CMAKE_CURRENT_LIST_DIR}/SSUMainTick.cpp)
