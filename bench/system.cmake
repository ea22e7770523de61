korvo_bench(korvo_system_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_bench.cc
  DEPS korvo::system)
