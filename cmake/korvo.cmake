# Helpers shared by every folder: one library per lib/<area>, tests beside it.

# Our own targets build without a warning under GCC. Headers of other
# projects come from system include folders, whose warnings never count.
set(KORVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(KORVO_WERROR)
    list(APPEND KORVO_WARNINGS -Werror)
  endif()
  # GCC 12 reports overlapping copies inside std::string's own code that
  # cannot happen, wherever a short text is inlined.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND KORVO_WARNINGS -Wno-restrict)
  endif()
  # The sanitizers' instrumentation makes GCC guess uninitialised reads inside
  # the standard containers; the same code builds clean without it.
  if(KORVO_SANITIZE)
    list(APPEND KORVO_WARNINGS -Wno-maybe-uninitialized)
  endif()
endif()

# Clang before 19 leaves sized deallocation off, which the arenas call.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsized-deallocation)
endif()

# Profile flags for the libraries and the module: the build scripts set them
# in the Release build, first to count how the module runs, then to optimise
# from the counts. The tests' and tools' own sources build without them. The
# flags are GCC's; another compiler ignores them.
set(KORVO_PROFILE_FLAGS "" CACHE STRING "Profile flags for the libraries and the module (set by the build scripts)")
# A file the scripts touch after each training: the objects that read the
# profile depend on it, since ninja cannot see the counts change.
set(KORVO_PROFILE_STAMP "" CACHE STRING "File touched when the profile changes (set by the build scripts)")
set(KORVO_PROFILE_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  separate_arguments(KORVO_PROFILE_OPTIONS UNIX_COMMAND "${KORVO_PROFILE_FLAGS}")
endif()

# Makes the given sources of the calling folder take the profile.
function(korvo_profiled_sources)
  if(KORVO_PROFILE_OPTIONS AND KORVO_PROFILE_STAMP)
    set_property(SOURCE ${ARGN} APPEND PROPERTY OBJECT_DEPENDS "${KORVO_PROFILE_STAMP}")
  endif()
endfunction()

# The sources the training runs too little for its counts to change their code
# (cmake/unprofiled.cmake) build without the profile flags, and so alike in
# both builds of the profile: the final build takes the objects the
# instrumented one made of them, from this folder, instead of compiling them
# again. The build scripts set it.
set(KORVO_PREBUILT_OBJECTS "" CACHE PATH "Build folder whose objects of the unprofiled sources are linked as they are (set by the build scripts)")
include(${CMAKE_CURRENT_LIST_DIR}/unprofiled.cmake)

# Adds the profile flags to `target`'s sources of the calling folder but for
# the unprofiled ones, and sets `out` to the list to build `target` from:
# with KORVO_PREBUILT_OBJECTS, each unprofiled source is replaced by its object
# in that folder.
function(korvo_profile_sources target area out)
  if(NOT KORVO_PROFILE_OPTIONS)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(sources "")
  set(profiled "")
  file(RELATIVE_PATH binary_dir ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  foreach(source IN LISTS ARGN)
    get_filename_component(full ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${full})
    if(NOT area IN_LIST KORVO_UNPROFILED_AREAS AND NOT from_root IN_LIST KORVO_UNPROFILED_SOURCES)
      list(APPEND profiled ${source})
      list(APPEND sources ${source})
    elseif(KORVO_PREBUILT_OBJECTS)
      file(RELATIVE_PATH from_folder ${CMAKE_CURRENT_SOURCE_DIR} ${full})
      set(object "${KORVO_PREBUILT_OBJECTS}/${binary_dir}/CMakeFiles/${target}.dir/${from_folder}.o")
      set_source_files_properties(${object} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
      list(APPEND sources ${object})
    else()
      list(APPEND sources ${source})
    endif()
  endforeach()
  # Options of a source would take it out of a unity build: a target that
  # takes the profile whole takes it as the target's.
  list(LENGTH ARGN all)
  list(LENGTH profiled some)
  if(all EQUAL some)
    target_compile_options(${target} PRIVATE ${KORVO_PROFILE_OPTIONS})
  elseif(profiled)
    set_property(SOURCE ${profiled} APPEND PROPERTY COMPILE_OPTIONS ${KORVO_PROFILE_OPTIONS})
  endif()
  if(profiled)
    korvo_profiled_sources(${profiled})
  endif()
  if(NOT all EQUAL some)
    set_property(GLOBAL APPEND PROPERTY KORVO_UNPROFILED_TARGETS ${target})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

if(KORVO_SANITIZE)
  string(REPLACE "," ";" _korvo_san_list "${KORVO_SANITIZE}")
  set(_korvo_san_flags "")
  foreach(s IN LISTS _korvo_san_list)
    list(APPEND _korvo_san_flags "-fsanitize=${s}")
  endforeach()
  add_compile_options(${_korvo_san_flags} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(${_korvo_san_flags})
endif()

# korvo_library(<area> SOURCES ... [DEPS ...])
#   Target korvo_<area>, alias korvo::<area>, include root is the repository
#   root so headers are included as "lib/<area>/<file>.h".
function(korvo_library area)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target korvo_${area})
  if(ARG_SOURCES)
    add_library(${target} STATIC)
    # The profile's options come after the warnings, whose -Werror they lift.
    target_compile_options(${target} PRIVATE ${KORVO_WARNINGS})
    korvo_profile_sources(${target} ${area} sources ${ARG_SOURCES})
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(korvo::${area} ALIAS ${target})
endfunction()

# korvo_test(<name> SOURCES ... [DEPS ...])
#   A GoogleTest binary registered with ctest, test cases discovered after build.
function(korvo_test name)
  if(NOT KORVO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The tests' own sources check the optimised libraries they link; at -O1
  # they compile in three quarters of the time.
  target_compile_options(${name} PRIVATE ${KORVO_WARNINGS} $<$<CONFIG:Release>:-O1>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KORVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    PROPERTIES TIMEOUT 600)
endfunction()

# korvo_bench(<name> SOURCES ... [DEPS ...]): a Google Benchmark binary under bench/.
function(korvo_bench name)
  if(NOT KORVO_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# korvo_fuzzer(<name> SOURCES ... [DEPS ...]): a libFuzzer target (clang only).
function(korvo_fuzzer name)
  if(NOT KORVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY KORVO_FUZZERS ${name})
endfunction()

# Fuzzing builds every library with coverage instrumentation for libFuzzer.
if(KORVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
