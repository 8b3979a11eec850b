# Helpers for test executables.

if(GW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# gw_add_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable; every test case becomes its own CTest test.
function(gw_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    GW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GW_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(properties TIMEOUT 300)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
