/*
 * Each reading asks the installed source when one is set, and otherwise the system clock, cut to
 * whole microseconds.
 */
#include "core/Clock.h"

#include <atomic>

namespace gw {

namespace {
// Read by every thread that logs or stamps a time.
std::atomic<UtcSource> installedSource{nullptr};
// Atomic function pointers, so a source installed on one thread is seen whole by the threads
// reading the time.
std::atomic<SteadySource> installedSteadySource{nullptr};
}  // namespace

void setUtcSource(UtcSource source) { installedSource.store(source); }

std::int64_t utcMicroseconds() {
    if (const UtcSource source = installedSource.load()) return source();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               UtcClock::now().time_since_epoch())
        .count();
}

void setSteadySource(SteadySource source) { installedSteadySource.store(source); }

std::int64_t steadyMicroseconds() {
    if (const SteadySource source = installedSteadySource.load()) return source();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Built from the same microsecond reading, so it follows an installed source too.
UtcTime utcNow() { return UtcTime(std::chrono::microseconds(utcMicroseconds())); }

}  // namespace gw
