# The compiler's CSS services over a parsed app: the whole sheet, its manifest and the fixed front, after one-file edits.
korvo_bench(korvo_compiler_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compiler_bench.cc
  DEPS korvo::compiler)
