korvo_fuzzer(korvo_system_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_fuzz.cc
  DEPS korvo::system)
