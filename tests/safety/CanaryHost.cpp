// Loads a module with dlopen, as the headless host loads the plug-in, and has
// it commit one planted fault: the sanitizer runtime linked into this
// executable must report it and stop the process.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE FAULT\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    auto* canaryFault = reinterpret_cast<int (*)(const char*)>(dlsym(module, "canaryFault"));
    if (!canaryFault) {
        std::fprintf(stderr, "dlsym: %s\n", dlerror());
        return 2;
    }
    const int result = canaryFault(argv[2]);
    // Never reached when the sanitizer halts on its finding, as it must.
    std::printf("canary survived the fault\n");
    return result;
}
