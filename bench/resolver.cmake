korvo_bench(korvo_resolver_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_bench.cc
  DEPS korvo::resolver)
