// The two clocks the plug-in reads, with microsecond resolution: UTC, for the
// times it shows and stores, and a clock that never goes back, for the spans
// it measures (how long since a line was logged), which a UTC clock set back
// by the pilot or a time service would cut short or stretch. Each is the
// system's unless a time source is installed: the plug-in installs the
// headless host's simulated clocks when it runs in one (plugin/HostClock.h),
// so simulated runs replay fast and repeat exactly; a test may install its
// own.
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

// Microseconds from an arbitrary start, never less than an earlier reading.
// Callable from any thread.
using SteadySource = std::int64_t (*)();

// Replaces the steady time source; nullptr returns to the system's steady clock.
void setSteadySource(SteadySource source);

// Microseconds on the clock that never goes back.
std::int64_t steadyMicroseconds();

}  // namespace gw
