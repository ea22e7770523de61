# One libFuzzer target per component lowering.
foreach(kind vue svelte mdx astro)
  korvo_fuzzer(korvo_sfc_${kind}_fuzzer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sfc_${kind}.cc
    DEPS korvo::sfc)
endforeach()
