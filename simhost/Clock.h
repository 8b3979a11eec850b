// The simulated clock's export: the plug-in looks this function up by name
// when it starts (plugin/HostClock.cpp) and, when the process offers it, its
// UTC clock reads simulated UTC instead of the system clock.
#pragma once
#include <cstdint>

#include "XPLMDefs.h"

// Microseconds since the Unix epoch, UTC: the host's start instant plus the
// simulated time. Callable from any thread.
XPLM_API std::int64_t SimHostUtcMicroseconds(void);
