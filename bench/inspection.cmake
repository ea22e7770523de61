# Editor queries on one source file: the inspection report alone, and with its JSON.
korvo_bench(korvo_inspection_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/inspection_bench.cc
  DEPS korvo::compiler)
