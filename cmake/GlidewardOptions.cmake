# Build settings of the project.

option(GW_BUILD_TESTS "Build the tests" ON)
option(GW_BUILD_BENCHMARKS "Build the benchmarks" OFF)
set(GW_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan) or 'thread'")

# Salt of the report integrity hash. Chosen once; changing it breaks every
# stored report's hash, so it is a build setting and never edited in code.
set(GW_REPORT_SEED "4711" CACHE STRING "Report hash salt: exactly four decimal digits")
if(NOT GW_REPORT_SEED MATCHES "^[0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "GW_REPORT_SEED must be four decimal digits, got '${GW_REPORT_SEED}'")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(GW_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(GW_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT GW_SANITIZE STREQUAL "")
  message(FATAL_ERROR "GW_SANITIZE must be empty, 'address' or 'thread'")
endif()
