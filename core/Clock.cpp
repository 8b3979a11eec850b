#include "core/Clock.h"

#include <dlfcn.h>

namespace gw {

namespace {
SimHostUtcMicroseconds_f hostClock() {
    // Resolved once; RTLD_DEFAULT finds the symbol only in a host that exports it.
    static const auto fn = reinterpret_cast<SimHostUtcMicroseconds_f>(
        dlsym(RTLD_DEFAULT, "SimHostUtcMicroseconds"));
    return fn;
}
}  // namespace

std::int64_t utcMicroseconds() {
    if (auto fn = hostClock()) return fn();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               UtcClock::now().time_since_epoch())
        .count();
}

UtcTime utcNow() { return UtcTime(std::chrono::microseconds(utcMicroseconds())); }

}  // namespace gw
