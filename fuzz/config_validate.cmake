korvo_fuzzer(korvo_config_validate_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_validate_fuzz.cc
  DEPS korvo::config)
