// The headless host's simulated clocks, which a plug-in finds by name in the
// process that loaded it. The simulator has no such functions: there the
// plug-in keeps the system's clocks.
#pragma once
#include "core/Clock.h"

namespace gw {

// The host's clock (SimHostUtcMicroseconds), or nullptr in a process without one.
UtcSource hostUtcSource();
// The host's clock that never goes back (SimHostSteadyMicroseconds), or nullptr.
SteadySource hostSteadySource();

}  // namespace gw
