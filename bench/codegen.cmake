# Artifact generation for a large design system: every artifact at once, by changed keys, and the erasure alone.
korvo_bench(korvo_codegen_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codegen_bench.cc
  DEPS korvo::compiler korvo::jsgen)
