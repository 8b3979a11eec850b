// The GL functions of GLFunctions.h, exported by the host's executable (a
// plug-in's GL calls bind to them before the system's libGL) and forwarded to
// OSMesa, which is loaded locally so that it serves no one directly.
#include "simhost/OpenGL.h"

#include <dlfcn.h>

#include <string>

#include "simhost/Context.h"
#include "simhost/GLFunctions.h"
#include "simhost/Screen.h"

namespace simhost::detail {

void* mesaFunction(const char* name) {
    static void* const library = [] {
        void* handle = dlopen(SIMHOST_OSMESA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle) recordFault(std::string("host screen: cannot load OSMesa: ") + dlerror());
        return handle;
    }();
    if (!library) return nullptr;
    void* function = dlsym(library, name);
    if (!function) recordFault(std::string("host screen: OSMesa has no ") + name);
    return function;
}

}  // namespace simhost::detail

#define SIMHOST_SERVE_GL(Result, name, parameters, arguments)                                        \
    extern "C" Result name parameters {                                                              \
        static const auto forward =                                                                  \
            reinterpret_cast<Result(*) parameters>(simhost::detail::mesaFunction(#name));            \
        if (!forward) return Result();                                                               \
        return forward arguments;                                                                    \
    }

SIMHOST_GL_FUNCTIONS(SIMHOST_SERVE_GL)

#define SIMHOST_SERVE_GL_DRAW(name, parameters, arguments)                                             \
    extern "C" void name parameters {                                                                \
        static const auto forward = reinterpret_cast<void(*) parameters>(simhost::detail::mesaFunction(#name)); \
        if (!forward || simhost::detail::primitivesDiscarded()) return;                              \
        forward arguments;                                                                           \
    }

SIMHOST_GL_DRAW_FUNCTIONS(SIMHOST_SERVE_GL_DRAW)
