// The ILS landing on XGAA 27R from 5 NM out, as the flight tests that talk
// to a repository server fly it: far enough out that the check height of
// 1000 ft is crossed well after the first exchanges, so the report is complete.
#pragma once
#include <cstdint>
#include <string>

#include "tools/fly/FlightRun.h"

namespace gwtest {

inline fly::RunOptions shortIlsLanding(const std::string& folder, std::uint64_t seed) {
    fly::RunOptions options;
    options.pluginPath = GW_PLUGIN;
    options.folder = folder;
    options.dt = 0.05;
    options.flight.kind = scenario::Kind::IlsLanding;
    options.flight.seed = seed;
    options.flight.startDistanceNm = 5.0;
    return options;
}

}  // namespace gwtest
