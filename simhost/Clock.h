// The simulated clocks' exports: the plug-in looks these functions up by name
// when it starts (plugin/HostClock.cpp) and, when the process offers them,
// its clocks read simulated time instead of the system's.
#pragma once
#include <cstdint>

#include "XPLMDefs.h"

// Microseconds since the Unix epoch, UTC: the host's start instant plus the
// simulated time. Callable from any thread.
XPLM_API std::int64_t SimHostUtcMicroseconds(void);

// Microseconds of simulated time since the host's reset: whatever UTC start a
// test sets, it never goes back until the next reset, which begins it anew
// as a new session of the simulator does. Callable from any thread.
XPLM_API std::int64_t SimHostSteadyMicroseconds(void);
