# The JavaScript/TypeScript parser: micro-benchmarks, and the command behind
# `npm run bench:parse` (parsing speed over a folder of files).
korvo_bench(korvo_js_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/js_bench.cc
  DEPS korvo::js)
target_compile_definitions(korvo_js_bench PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

add_executable(korvo_js_parse ${CMAKE_CURRENT_LIST_DIR}/js_parse.cc)
target_link_libraries(korvo_js_parse PRIVATE korvo::js nlohmann_json::nlohmann_json)
set_target_properties(korvo_js_parse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
