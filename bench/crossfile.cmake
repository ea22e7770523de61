# Extraction of 2,000 files that import one shared tokens module, with the
# host's module cache kept across files, emptied before each file, and with a
# fresh host per file.
korvo_bench(korvo_crossfile_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/crossfile_bench.cc
  DEPS korvo::extractor korvo::resolver)
