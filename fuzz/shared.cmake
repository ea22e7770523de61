korvo_fuzzer(korvo_shared_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_fuzz.cc
  DEPS korvo::shared korvo::literal)
