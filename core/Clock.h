// The one clock the plug-in reads: UTC with microsecond resolution. Inside the
// simulator it is the system clock; a headless host that exports
// SimHostUtcMicroseconds() (C linkage) replaces it, so simulated runs replay
// fast and repeat exactly.
#pragma once
#include <chrono>
#include <cstdint>

namespace gw {

using UtcClock = std::chrono::system_clock;
using UtcTime = std::chrono::time_point<UtcClock, std::chrono::microseconds>;

// Microseconds since the Unix epoch, UTC.
std::int64_t utcMicroseconds();
UtcTime utcNow();

}  // namespace gw

extern "C" {
// Signature of the host's clock override, looked up once by name.
typedef std::int64_t (*SimHostUtcMicroseconds_f)(void);
}
