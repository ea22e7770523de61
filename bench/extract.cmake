# Style extraction over a generated app of TSX components, beside the parser alone.
korvo_bench(korvo_extract_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract_bench.cc
  DEPS korvo::extractor)
