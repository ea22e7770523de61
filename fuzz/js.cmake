# The JavaScript/TypeScript parser, semantic analysis and visitor on arbitrary bytes.
korvo_fuzzer(korvo_js_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/js_fuzz.cc
  DEPS korvo::js)
