korvo_bench(korvo_config_validate_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_validate_bench.cc
  DEPS korvo::config)
