# Helpers for test executables.

if(GW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# gw_use_sanitizer_options(TARGET): gives an executable the project's default
# sanitizer options (a no-op outside sanitizer builds).
function(gw_use_sanitizer_options target)
  if(GW_SANITIZE)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  endif()
endfunction()

# gw_use_component_support(TARGET LIBS...): an executable that links the
# plug-in's components (LIBS name gw_components or gw_entry_points) runs them
# in the headless host, whose simulated clock becomes their clock, and may put
# their process-wide state back between tests (tests/support/ComponentState.h).
add_library(gw_simulated_clock OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/SimulatedClock.cpp)
target_include_directories(gw_simulated_clock PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(gw_simulated_clock PRIVATE gw_xplm)
add_library(gw_component_reset STATIC EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/ComponentState.cpp)
target_include_directories(gw_component_reset PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(gw_component_reset PUBLIC gw_components)
function(gw_use_component_support target)
  if("gw_components" IN_LIST ARGN OR "gw_entry_points" IN_LIST ARGN)
    target_link_libraries(${target} PRIVATE gw_simulated_clock gw_component_reset)
  endif()
endfunction()

# Test executables whose tests start threads; scripts/test builds only these in
# the ThreadSanitizer build (target gw_thread_tests).
add_custom_target(gw_thread_tests)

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
  gw_use_sanitizer_options(${T_NAME})
  gw_use_component_support(${T_NAME} ${T_LIBS})
  # Tests talk to 127.0.0.1 only: the repository host of every plug-in a test
  # runs is a closed port unless the test names its own server.
  set(properties TIMEOUT 300 ENVIRONMENT "GLIDEWARD_RAW_FILE_HOST=127.0.0.1:1")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(gw_thread_tests ${T_NAME})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
