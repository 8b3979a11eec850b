// Compiled into every executable that runs the plug-in's components in the
// headless host: their clocks are the host's simulated ones from the start, as
// they are for the plug-in the host loads, so their times follow the simulated
// frames and every run repeats exactly.
#include "core/Clock.h"
#include "simhost/Clock.h"

namespace {
const bool simulatedClockInstalled =
    (gw::setUtcSource(&SimHostUtcMicroseconds), gw::setSteadySource(&SimHostSteadyMicroseconds), true);
}  // namespace
