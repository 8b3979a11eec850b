// The flight loops a plug-in registers with XPLMRegisterFlightLoopCallback:
// its components' loops, started and stopped with them. A window's mode loop
// is created with XPLMCreateFlightLoop instead and lives as long as its window
// (the process-wide windows until the plug-in stops); these leave those out.
#pragma once
#include <vector>

#include "simhost/Host.h"

namespace gwtest {

// Every registered loop since the host's reset, in registration order.
inline std::vector<simhost::FlightLoopView> registeredLoops(const simhost::Host& host) {
    std::vector<simhost::FlightLoopView> loops;
    for (const simhost::FlightLoopView& loop : host.flightLoops())
        if (loop.legacy) loops.push_back(loop);
    return loops;
}

// The plug-in's registered loops that still run.
inline int liveRegisteredLoops(const simhost::Host& host, simhost::Plugin plugin) {
    int live = 0;
    for (const simhost::FlightLoopView& loop : registeredLoops(host))
        live += loop.live && loop.owner == plugin.id();
    return live;
}

}  // namespace gwtest
