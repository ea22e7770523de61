# Static evaluation of every expression of arbitrary source text.
korvo_fuzzer(korvo_static_eval_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/static_eval_fuzz.cc
  DEPS korvo::extractor)
