korvo_bench(discovery_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/discovery_bench.cc
  DEPS korvo::fs korvo::glob)
