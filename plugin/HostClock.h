// The headless host's simulated clock, which a plug-in finds by name in the
// process that loaded it. The simulator has no such function: there the
// plug-in keeps the system clock.
#pragma once
#include "core/Clock.h"

namespace gw {

// The host's clock (SimHostUtcMicroseconds), or nullptr in a process without one.
UtcSource hostUtcSource();

}  // namespace gw
