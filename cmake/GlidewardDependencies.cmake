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
    "Folder holding exprtk.hpp (fetched by scripts/test, scripts/demo and scripts/bench)")
if(NOT EXISTS "${GW_EXPRTK_DIR}/exprtk.hpp")
  message(FATAL_ERROR "exprtk.hpp not found in ${GW_EXPRTK_DIR}: run scripts/test or scripts/demo, which fetch it")
endif()

# Dear ImGui 1.86 (Debian's static, position-independent libimgui.a) with its
# TrueType rasteriser from libstb.a: both linked into the plug-in itself.
# libstb.a also brings the PNG writer the headless host uses.
find_path(GW_IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(GW_IMGUI_LIBRARY NAMES libimgui.a REQUIRED)
find_path(GW_STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)
find_library(GW_STB_LIBRARY NAMES libstb.a REQUIRED)
add_library(gw_stb STATIC IMPORTED)
set_target_properties(gw_stb PROPERTIES
  IMPORTED_LOCATION ${GW_STB_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GW_STB_INCLUDE_DIR})
add_library(gw_imgui STATIC IMPORTED)
set_target_properties(gw_imgui PROPERTIES
  IMPORTED_LOCATION ${GW_IMGUI_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${GW_IMGUI_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES "gw_stb;m")

# OpenGL: the plug-in leaves its GL calls to the process that loads it (the
# simulator's OpenGL; the released plug-in names libGL.so.1 too, package/);
# the headless host serves them from Mesa's offscreen OSMesa and links no
# libGL (whichever comes first in the process serves every gl* call).
find_path(GW_GL_INCLUDE_DIR GL/gl.h REQUIRED)
find_path(GW_OSMESA_INCLUDE_DIR GL/osmesa.h REQUIRED)
find_library(GW_OSMESA_LIBRARY NAMES OSMesa REQUIRED)

# The icon font (Font Awesome 5.13.0 Free Solid) lives in the build tree, never
# in git; the scripts fetch it with npm and check its pinned hashes.
set(GW_FONTAWESOME_DIR "${CMAKE_SOURCE_DIR}/build/_deps/fontawesome" CACHE PATH
    "Folder holding fa-solid-900.ttf and its LICENSE.txt (fetched by the scripts)")
if(NOT EXISTS "${GW_FONTAWESOME_DIR}/fa-solid-900.ttf" OR NOT EXISTS "${GW_FONTAWESOME_DIR}/LICENSE.txt")
  message(FATAL_ERROR "fa-solid-900.ttf not found in ${GW_FONTAWESOME_DIR}: run scripts/test or scripts/demo, which fetch it")
endif()
