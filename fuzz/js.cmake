# The JavaScript/TypeScript parser, semantic analysis and visitor on arbitrary bytes.
korvo_fuzzer(korvo_js_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/js_fuzz.cc
  DEPS korvo::js)
# The same, read in place from a buffer that ends with the text's NUL.
korvo_fuzzer(korvo_js_in_place_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/js_fuzz.cc
  DEPS korvo::js)
target_compile_definitions(korvo_js_in_place_fuzz PRIVATE KORVO_FUZZ_IN_PLACE)
