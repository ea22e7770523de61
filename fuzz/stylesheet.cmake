korvo_fuzzer(korvo_stylesheet_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylesheet_fuzz.cc
  DEPS korvo::stylesheet)

korvo_fuzzer(korvo_stylesheet_sheet_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stylesheet_sheet_fuzz.cc
  DEPS korvo::stylesheet)
