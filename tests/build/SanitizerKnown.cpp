// The sanitizer core/Sanitizer.h tells, against the one the build was
// configured with (GW_SANITIZE, given as GW_CONFIGURED_SANITIZER): code that
// adapts to a sanitizer build must know it under every compiler.
#include <cstdio>
#include <cstring>

#include "core/Sanitizer.h"

int main() {
    const char* told = GW_SANITIZER(address) && GW_SANITIZER(thread) ? "address and thread"
                       : GW_SANITIZER(address)                       ? "address"
                       : GW_SANITIZER(thread)                        ? "thread"
                                                                     : "";
    if (std::strcmp(told, GW_CONFIGURED_SANITIZER) == 0) return 0;
    std::fprintf(stderr, "the build is configured with the sanitizer '%s', but core/Sanitizer.h tells '%s'\n",
                 GW_CONFIGURED_SANITIZER, told);
    return 1;
}
