korvo_fuzzer(korvo_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_fuzz.cc
  DEPS korvo::config)
