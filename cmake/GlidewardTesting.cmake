# Helpers for test executables.

# Time limits, in seconds: a test that runs past its limit has hung. A limit
# stays far above what its test needs on two cores shared with other work,
# yet ends a hang within minutes, so that CI names the hung test well inside
# its own time limit. Most tests take seconds; the long ones (whole flights
# through the host, the request queue's stops and exchanges against a
# stalling server, the scripts' builds) take minutes under the sanitizers,
# which run 5 to 25 times slower. GW_TEST_LONGEST_LIMIT is the most any test
# may have: the walk that fails each allocation of the plug-in's start in
# turn needs it under AddressSanitizer.
if(GW_SANITIZE STREQUAL "address")
  set(GW_TEST_LIMIT 300)
  set(GW_TEST_LONG_LIMIT 900)
  set(GW_TEST_LONGEST_LIMIT 1500)
elseif(GW_SANITIZE STREQUAL "thread")
  set(GW_TEST_LIMIT 300)
  set(GW_TEST_LONG_LIMIT 600)
  set(GW_TEST_LONGEST_LIMIT 600)
else()
  set(GW_TEST_LIMIT 120)
  set(GW_TEST_LONG_LIMIT 300)
  set(GW_TEST_LONGEST_LIMIT 300)
endif()

# gw_limit_tests(TEST... [LONG]): gives tests of this folder (add_test) the
# time limit of most tests, or of the long ones.
function(gw_limit_tests)
  cmake_parse_arguments(L "LONG" "" "" ${ARGN})
  set(limit ${GW_TEST_LIMIT})
  if(L_LONG)
    set(limit ${GW_TEST_LONG_LIMIT})
  endif()
  set_tests_properties(${L_UNPARSED_ARGUMENTS} PROPERTIES TIMEOUT ${limit})
endfunction()

if(GW_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)

  # The headers nearly every test file reads, compiled once for all test
  # programs. A precompiled header serves only compilations with its own
  # options: every test program is position-independent code, as the
  # programs that link the shared component library must be.
  add_library(gw_test_headers OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/TestHeaders.cpp)
  target_compile_options(gw_test_headers PRIVATE -fPIC)
  target_link_libraries(gw_test_headers PRIVATE GTest::gtest nlohmann_json::nlohmann_json)
  target_precompile_headers(gw_test_headers PRIVATE
    <gtest/gtest.h> <nlohmann/json.hpp>
    <atomic> <chrono> <filesystem> <fstream> <functional> <memory> <mutex> <optional> <sstream> <string>
    <thread> <vector>)

  # Every test program's main: GoogleTest's run, in which a test that needs a
  # process of its own gets one (tests/support/ProcessOfItsOwn.h).
  add_library(gw_test_main OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_compile_options(gw_test_main PRIVATE -fPIC)
  target_link_libraries(gw_test_main PUBLIC GTest::gtest)
endif()

# The project's default sanitizer options, compiled once. clang's runtimes
# name a report's functions through an outside program, llvm-symbolizer (GCC's
# read the debug information themselves): the options name the one of the
# compiler's own LLVM, which Debian's llvm-N package installs beside it, and
# the programs that check the reports (tests/safety) say so when it is missing.
if(GW_SANITIZE)
  add_library(gw_sanitizer_options OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/SanitizerOptions.cpp)
  target_compile_options(gw_sanitizer_options PRIVATE -fPIC)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_filename_component(gw_clang ${CMAKE_CXX_COMPILER} REALPATH)
    get_filename_component(gw_llvm_programs ${gw_clang} DIRECTORY)
    string(REGEX MATCH "^[0-9]+" gw_llvm_major ${CMAKE_CXX_COMPILER_VERSION})
    target_compile_definitions(gw_sanitizer_options PUBLIC
      GW_LLVM_SYMBOLIZER="${gw_llvm_programs}/llvm-symbolizer" GW_LLVM_SYMBOLIZER_PACKAGE="llvm-${gw_llvm_major}")
  endif()
endif()

# gw_use_sanitizer_options(TARGET): gives an executable the project's default
# sanitizer options (a no-op outside sanitizer builds).
function(gw_use_sanitizer_options target)
  if(GW_SANITIZE)
    target_link_libraries(${target} PRIVATE gw_sanitizer_options)
  endif()
endfunction()

# The programs that run the plug-in's components (LIBS name gw_components or
# gw_entry_points) share one copy of them: in test builds the components and
# the reset of their state (tests/support/ComponentState.h) are one shared
# library, gw_component_library, which each such program links in place of
# gw_components; other builds (the fuzz targets) link them statically. Each
# program links it before any static library, so that no member of the
# libraries inside it (the log, the utilities) lands in the program a second
# time: a symbol the library defines is never taken from an archive.
set(gw_component_state_source ${CMAKE_SOURCE_DIR}/tests/support/ComponentState.cpp)
if(GW_BUILD_TESTS)
  add_library(gw_component_library SHARED EXCLUDE_FROM_ALL ${gw_component_state_source})
  target_include_directories(gw_component_library PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(gw_component_library PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,gw_components>")
  # What the components' headers need, without their static libraries.
  target_include_directories(gw_component_library PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(gw_component_library PUBLIC gw_xplm nlohmann_json::nlohmann_json Boost::headers
    Threads::Threads gw_component_imgui_headers)
  # Under the sanitizers the library holds more than half a million
  # addresses to adjust at the start of each program (the checks' static
  # data), and a test program starts for every test: packed (DT_RELR, glibc
  # 2.36), which the default linker can and gold cannot, they take a third
  # off that start. Only test builds: the plug-in that ships must load on
  # older glibc, which does not know them.
  if(GW_SANITIZE)
    target_link_options(gw_component_library PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  endif()
  add_library(gw_component_imgui_headers INTERFACE)
  target_include_directories(gw_component_imgui_headers SYSTEM INTERFACE ${GW_IMGUI_INCLUDE_DIR})
  set(GW_COMPONENT_LIBRARIES gw_component_library)
else()
  add_library(gw_component_reset STATIC EXCLUDE_FROM_ALL ${gw_component_state_source})
  target_include_directories(gw_component_reset PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(gw_component_reset PUBLIC gw_components)
  set(GW_COMPONENT_LIBRARIES gw_components gw_component_reset)
endif()

# Every test program starts with the online services' host on a closed port of
# this machine (tests/support/ClosedOnlineHost.h).
add_library(gw_closed_online_host OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/ClosedOnlineHost.cpp)
target_include_directories(gw_closed_online_host PUBLIC ${CMAKE_SOURCE_DIR}/tests)

# The host's simulated clock becomes the components' clock.
add_library(gw_simulated_clock OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/SimulatedClock.cpp)
target_include_directories(gw_simulated_clock PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(gw_simulated_clock PRIVATE gw_xplm)

# Every test program begins each test with the bounded log lines as a new
# process has them (tests/support/FreshLineBounds.cpp).
if(GW_BUILD_TESTS)
  add_library(gw_fresh_line_bounds OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tests/support/FreshLineBounds.cpp)
  target_compile_options(gw_fresh_line_bounds PRIVATE -fPIC)
  target_include_directories(gw_fresh_line_bounds PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(gw_fresh_line_bounds PRIVATE GTest::gtest PUBLIC gw_utilities)
endif()

# gw_use_component_library(TARGET): a program that links the shared component
# library is compiled as position-independent code (-fPIC, not -fPIE), so that
# it reaches the library's variables through the global offset table: a
# position-independent executable would copy them into itself (copy
# relocations), where AddressSanitizer's redzones around them, sized in the
# library, could cover the program's own variables beside the copy.
function(gw_use_component_library target)
  if(GW_BUILD_TESTS)
    target_compile_options(${target} PRIVATE -fPIC)
    set_property(GLOBAL APPEND PROPERTY GW_COMPONENT_PROGRAMS ${target})
  endif()
endfunction()

# gw_link_test_libraries(TARGET LIBS...): links a test program (a test suite,
# a fuzz target or replay, a benchmark) with LIBS and the closed online host.
# One that runs the components (LIBS name gw_components or gw_entry_points) runs
# them in the headless host, whose simulated clock becomes their clock, and
# may put their process-wide state back between tests; the entry points
# (plugin/plugin.cpp) are compiled once and their objects linked in.
function(gw_link_test_libraries target)
  set(libs ${ARGN})
  if("gw_components" IN_LIST libs OR "gw_entry_points" IN_LIST libs)
    if("gw_entry_points" IN_LIST libs)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:gw_entry_points>)
      list(APPEND libs ${CMAKE_DL_LIBS})
    endif()
    list(REMOVE_ITEM libs gw_components gw_entry_points)
    target_link_libraries(${target} PRIVATE ${GW_COMPONENT_LIBRARIES} gw_simulated_clock)
    gw_use_component_library(${target})
  elseif("gw_fuzz_simulator" IN_LIST libs)
    target_link_libraries(${target} PRIVATE ${GW_COMPONENT_LIBRARIES})
    gw_use_component_library(${target})
  endif()
  target_link_libraries(${target} PRIVATE ${libs} gw_closed_online_host)
endfunction()

# Test executables whose tests start threads; scripts/test builds only these in
# the ThreadSanitizer build (target gw_thread_tests).
add_custom_target(gw_thread_tests)

# gw_add_test(NAME name SOURCES ... LIBS ... [LABELS label] [LONG | LIMIT seconds])
# One GoogleTest executable; every test case becomes its own CTest test, with
# the time limit of most tests, of the long ones (LONG) or its own. Its
# source files are compiled as one unit: the test framework's and the JSON
# library's templates are instantiated once per program instead of once per
# file. (A class of an unnamed namespace then derives from a test fixture of
# an "included" file, which GCC would warn about; clang does not.)
# Each program is also a CTest test of its own, whole.NAME (label "whole"):
# the program run whole, as a person runs it by hand, its tests in one
# process. scripts/test runs each test alone in the debug and tsan stages,
# and every program whole in the asan stage, where the start and exit of a
# process cost most (LABELS: at most one, "threads" or none). A whole run
# comes after the program's tests when both are selected (fixture NAME.each),
# so that no test runs beside itself. Programs of long tests start first
# (COST), so that none is left running alone at the end of a parallel run.
function(gw_add_test)
  cmake_parse_arguments(T "LONG" "NAME;LIMIT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  gw_unity_build(${T_NAME} 0)
  target_compile_options(${T_NAME} PRIVATE -fPIC $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_precompile_headers(${T_NAME} REUSE_FROM gw_test_headers)
  gw_link_test_libraries(${T_NAME} ${T_LIBS} GTest::gtest gw_test_main Threads::Threads)
  target_link_libraries(${T_NAME} PRIVATE gw_fresh_line_bounds)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    GW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    GW_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gw_use_sanitizer_options(${T_NAME})
  set(properties TIMEOUT ${GW_TEST_LIMIT})
  set(whole_limit ${GW_TEST_LONG_LIMIT})
  set(cost 0)
  if(T_LONG)
    set(properties TIMEOUT ${GW_TEST_LONG_LIMIT})
    set(cost 100)
  elseif(T_LIMIT)
    set(properties TIMEOUT ${T_LIMIT})
    set(whole_limit ${T_LIMIT})
    set(cost 100)
  endif()
  # The program's own tests carry its label, or "each" when it has none (a
  # discovered test takes one label: a list would be split).
  set(label each)
  if(T_LABELS)
    list(LENGTH T_LABELS labels)
    if(labels GREATER 1)
      message(FATAL_ERROR "gw_add_test(${T_NAME}): one label at most")
    endif()
    set(label ${T_LABELS})
  endif()
  list(APPEND properties LABELS ${label} COST ${cost} FIXTURES_SETUP ${T_NAME}.each)
  if("threads" IN_LIST T_LABELS)
    add_dependencies(gw_thread_tests ${T_NAME})
  endif()
  add_test(NAME whole.${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(whole.${T_NAME} PROPERTIES TIMEOUT ${whole_limit} LABELS whole COST ${cost}
    FIXTURES_REQUIRED ${T_NAME}.each)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
