korvo_bench(korvo_tokens_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tokens_bench.cc
  DEPS korvo::tokens korvo::config)
