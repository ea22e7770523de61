korvo_bench(tracing_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tracing_bench.cc
  DEPS korvo::tracing)
