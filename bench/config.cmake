korvo_bench(korvo_config_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_bench.cc
  DEPS korvo::config)
