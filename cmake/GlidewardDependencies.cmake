# Installed dependencies (Debian packages) and the exprtk header that the set-up
# scripts fetch into the build tree.

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3.0 REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS iostreams)

set(GW_EXPRTK_DIR "${CMAKE_SOURCE_DIR}/build/_deps/exprtk" CACHE PATH
    "Folder holding exprtk.hpp (fetched by scripts/test, scripts/demo and scripts/bench)")
if(NOT EXISTS "${GW_EXPRTK_DIR}/exprtk.hpp")
  message(FATAL_ERROR "exprtk.hpp not found in ${GW_EXPRTK_DIR}: run scripts/test or scripts/demo, which fetch it")
endif()
