# Build settings of the project.

option(GW_BUILD_TESTS "Build the tests" ON)
option(GW_BUILD_BENCHMARKS "Build the benchmarks" OFF)
option(GW_PACKAGE "Build the release zip for pilots and its load check (scripts/package; a Release build)" OFF)
option(GW_BUILD_FUZZERS "Build the libFuzzer targets of tests/fuzz (clang only; implies GW_SANITIZE=address)" OFF)
set(GW_SANITIZE "" CACHE STRING "Sanitizers: empty, 'address' (ASan+UBSan) or 'thread'")

include(GlidewardReportSeed)
# The address that the settings window's usage-data help gives for questions.
set(GW_CONTACT_ADDRESS "glideward@example.com" CACHE STRING "Contact address in the usage-data help text")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(GW_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GW_BUILD_FUZZERS needs clang (configure with CC=clang CXX=clang++)")
  endif()
  if(NOT GW_SANITIZE STREQUAL "address")
    set(GW_SANITIZE "address" CACHE STRING "" FORCE)
  endif()
  # Coverage feedback for every library the fuzz targets reach; the libFuzzer
  # driver itself is linked into the fuzz executables only.
  add_compile_options(-fsanitize=fuzzer-no-link)
  # Bounds checks of the standard containers, which ASan cannot see inside a
  # string's or vector's spare capacity. Only here: it turns off the library's
  # extern templates, and a test build would then pull archive members into
  # executables by the std:: symbols they happen to define.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# Sanitizer builds stop at the first finding (-fno-sanitize-recover) so that any
# finding fails its test. float-cast-overflow is undefined behaviour that GCC's
# "undefined" group leaves out (a NaN or huge value cast to an integer).
if(GW_SANITIZE STREQUAL "address")
  set(gw_sanitizers address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${gw_sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${gw_sanitizers} -fno-sanitize-recover=all)
elseif(GW_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT GW_SANITIZE STREQUAL "")
  message(FATAL_ERROR "GW_SANITIZE must be empty, 'address' or 'thread'")
endif()
