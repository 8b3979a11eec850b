# Installed dependencies (Debian packages) and the exprtk header that the set-up
# scripts fetch into the build tree.

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
# OpenSSL's static libraries are position-independent: the plug-in carries its
# own TLS library instead of meeting whichever one the simulator has loaded.
# Sanitizer builds link the shared ones: the static copy makes every load of
# the plug-in (thousands in the out-of-memory sweeps) twice as slow under
# AddressSanitizer, and OpenSSL itself is not instrumented either way.
if(GW_SANITIZE STREQUAL "")
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  set(gw_openssl_suffix "\\.a$")
else()
  set(OPENSSL_USE_STATIC_LIBS FALSE)
  set(gw_openssl_suffix "\\.so$")
endif()
# A build folder configured before may hold the other kind in its cache.
foreach(library OPENSSL_SSL_LIBRARY OPENSSL_CRYPTO_LIBRARY)
  if(${library} AND NOT ${library} MATCHES "${gw_openssl_suffix}")
    unset(${library} CACHE)
  endif()
endforeach()
find_package(OpenSSL 3.0 REQUIRED)
# Header-only parts of Boost (Asio, Beast, System, Date_Time, Uuid).
find_package(Boost 1.74 REQUIRED)

set(GW_EXPRTK_DIR "${CMAKE_SOURCE_DIR}/build/_deps/exprtk" CACHE PATH
    "Folder holding exprtk.hpp (fetched by scripts/setup)")
if(NOT EXISTS "${GW_EXPRTK_DIR}/exprtk.hpp")
  message(FATAL_ERROR "exprtk.hpp not found in ${GW_EXPRTK_DIR}: run scripts/test or scripts/demo, which fetch it")
endif()
