// The one clock the plug-in reads: UTC with microsecond resolution. It is the
// system clock unless a time source is installed: the plug-in installs the
// headless host's simulated clock when it runs in one (plugin/HostClock.h), so
// simulated runs replay fast and repeat exactly; a test may install its own.
#pragma once
#include <chrono>
#include <cstdint>

namespace gw {

using UtcClock = std::chrono::system_clock;
using UtcTime = std::chrono::time_point<UtcClock, std::chrono::microseconds>;

// Microseconds since the Unix epoch, UTC. Callable from any thread.
using UtcSource = std::int64_t (*)();

// Replaces the time source; nullptr returns to the system clock.
void setUtcSource(UtcSource source);

// Microseconds since the Unix epoch, UTC.
std::int64_t utcMicroseconds();
UtcTime utcNow();

}  // namespace gw
