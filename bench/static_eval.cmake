# Static evaluation of style arguments: scope tables, value trees and plain
# values over a generated module of constants, helpers and style objects.
korvo_bench(korvo_static_eval_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/static_eval_bench.cc
  DEPS korvo::extractor)
