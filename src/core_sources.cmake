set(VINTRELLA_CORE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/random_source.cpp)
list(APPEND VINTRELLA_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/crystal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tick_scheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dismissal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_rules.cpp)
