korvo_bench(korvo_stylesheet_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylesheet_bench.cc
  DEPS korvo::stylesheet)
