korvo_fuzzer(glob_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glob_fuzz.cc
  DEPS korvo::glob korvo::fs)
