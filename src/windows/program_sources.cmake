# The program's modules without its entry (Vintrell.cpp), so in-process tests can link them.
set(VINTRELLA_PROGRAM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SSUCfg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSUMain.cpp ${CMAKE_CURRENT_LIST_DIR}/SaverInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp)
