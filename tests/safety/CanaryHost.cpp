// Loads a module with dlopen, as the headless host loads the plug-in, and has
// it commit one planted fault: the sanitizer runtime linked into this
// executable must report it and stop the process.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE FAULT\n", argv[0]);
        return 2;
    }
#ifdef GW_LLVM_SYMBOLIZER
    // Without it clang's runtime reports a fault with addresses alone, and a
    // canary that expects the function's name fails: this line says why.
    if (access(GW_LLVM_SYMBOLIZER, X_OK) != 0) {
        std::fprintf(stderr,
                     "the sanitizer's reports can name no function: its symbolizer %s is not there "
                     "(Debian's package %s installs it)\n",
                     GW_LLVM_SYMBOLIZER, GW_LLVM_SYMBOLIZER_PACKAGE);
    }
#endif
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
