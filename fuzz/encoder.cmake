korvo_fuzzer(encoder_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/encoder_fuzz.cc
  DEPS korvo::encoder korvo::recipes korvo::utility korvo::config)
