korvo_bench(korvo_encoder_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/encoder_bench.cc
  DEPS korvo::encoder korvo::utility korvo::config)
