#include "plugin/HostClock.h"

#include <dlfcn.h>

namespace gw {

UtcSource hostUtcSource() {
    // RTLD_DEFAULT finds the symbol only in a host that exports it.
    return reinterpret_cast<UtcSource>(dlsym(RTLD_DEFAULT, "SimHostUtcMicroseconds"));
}

SteadySource hostSteadySource() {
    return reinterpret_cast<SteadySource>(dlsym(RTLD_DEFAULT, "SimHostSteadyMicroseconds"));
}

}  // namespace gw
