# Fuzz targets. Each folder tests/fuzz/<name>/ holds one LLVMFuzzerTestOneInput,
# a seed corpus (corpus/) and the inputs of past findings (regressions/).
# - With GW_BUILD_FUZZERS (clang) it becomes the libFuzzer executable fuzz_<name>
#   (all of them: target gw_fuzzers), run by scripts/fuzz.
# - With GW_BUILD_TESTS it becomes fuzz_replay_<name>, which CTest runs over
#   every committed input, so a past finding stays a regression test in the
#   normal and the sanitizer builds.

add_custom_target(gw_fuzzers)

# gw_add_fuzzer(NAME name SOURCES ... LIBS ...)
function(gw_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  set(inputs ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/regressions)
    list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/regressions)
  endif()
  if(GW_BUILD_FUZZERS)
    add_executable(fuzz_${F_NAME} ${F_SOURCES})
    gw_link_test_libraries(fuzz_${F_NAME} ${F_LIBS})
    target_include_directories(fuzz_${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
    gw_use_sanitizer_options(fuzz_${F_NAME})
    add_dependencies(gw_fuzzers fuzz_${F_NAME})
  endif()
  if(GW_BUILD_TESTS)
    add_executable(fuzz_replay_${F_NAME} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
    gw_link_test_libraries(fuzz_replay_${F_NAME} ${F_LIBS})
    target_include_directories(fuzz_replay_${F_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    gw_use_sanitizer_options(fuzz_replay_${F_NAME})
    add_test(NAME fuzz_replay.${F_NAME} COMMAND fuzz_replay_${F_NAME} ${inputs})
    set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES LABELS fuzz)
    gw_limit_tests(fuzz_replay.${F_NAME})
  endif()
endfunction()
