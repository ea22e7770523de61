korvo_fuzzer(korvo_tokens_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tokens_fuzz.cc
  DEPS korvo::tokens korvo::config)
