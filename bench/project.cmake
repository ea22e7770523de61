# The incremental project: cold parse of a generated TSX app, then one-file edits each followed by a CSS build.
korvo_bench(korvo_project_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/project_bench.cc
  DEPS korvo::project)
