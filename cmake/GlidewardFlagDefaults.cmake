# The compiler flags a new build folder starts from (read by project(), after
# the compiler's own defaults).
#
# Debug builds carry line tables only: every stack that a test, a sanitizer
# or a debugger shows still names its files and lines, while full debug
# information costs a seventh of the build's time and most of its disk.
# A folder configured with -DCMAKE_CXX_FLAGS_DEBUG=-g gets it all.
set(CMAKE_C_FLAGS_DEBUG_INIT "-g1")
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-g1")
