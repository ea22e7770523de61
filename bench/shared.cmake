korvo_bench(korvo_shared_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_bench.cc
  DEPS korvo::shared korvo::literal)
