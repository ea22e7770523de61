# Extraction of arbitrary text as a script or component file.
korvo_fuzzer(korvo_extract_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract_fuzz.cc
  DEPS korvo::extractor)
# The same, the source read in place from a buffer that ends with its NUL.
korvo_fuzzer(korvo_extract_in_place_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract_fuzz.cc
  DEPS korvo::extractor)
target_compile_definitions(korvo_extract_in_place_fuzzer PRIVATE KORVO_FUZZ_IN_PLACE)
