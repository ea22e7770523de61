# Extraction of arbitrary text as a script or component file.
korvo_fuzzer(korvo_extract_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/extract_fuzz.cc
  DEPS korvo::extractor)
