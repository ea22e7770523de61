korvo_fuzzer(korvo_resolver_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolver_fuzz.cc
  DEPS korvo::resolver)
