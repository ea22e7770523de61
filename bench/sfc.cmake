# Component-file splitting: lowering speed per framework, and the command behind
# `npm run bench:components`.
korvo_bench(korvo_sfc_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sfc_bench.cc
  DEPS korvo::sfc)
target_compile_definitions(korvo_sfc_bench PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

add_executable(korvo_sfc_components ${CMAKE_CURRENT_LIST_DIR}/sfc_components.cc)
target_link_libraries(korvo_sfc_components PRIVATE korvo::sfc nlohmann_json::nlohmann_json)
set_target_properties(korvo_sfc_components PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
