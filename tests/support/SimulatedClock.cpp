// Compiled into every executable that runs the plug-in's components in the
// headless host: their clock is the host's simulated UTC from the start, as it
// is for the plug-in the host loads, so their times follow the simulated
// frames and every run repeats exactly.
#include "core/Clock.h"
#include "simhost/Clock.h"

namespace {
const bool simulatedClockInstalled = (gw::setUtcSource(&SimHostUtcMicroseconds), true);
}  // namespace
