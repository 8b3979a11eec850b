// A downloaded profile as costly to prepare as the answer's limits allow: its
// conditions each of a shape of their own, so that the request queue's worker
// compiles every one anew.
#pragma once
#include <string>

#include "core/Sanitizer.h"

namespace gwtest {

// A profile of B738 by Zibo within the answer's limits whose conditions each
// compile anew: `count` requirements on one dataref, each of its own shape
// (the digits of its number in base 4 choose the operators), numbered from
// `first` + 1 on. Profiles of numbers that do not overlap share no shape, so
// that none is kept compiled from one reading for another.
inline std::string profileOfNewShapes(int count, int first = 0) {
    std::string text = R"({"acf": {"icao": "B738", "author": "Zibo"}, "requirementGroups": [{"requirements": [)";
    for (int i = 0; i < count; ++i) {
        std::string condition = "$sim/flightmodel/position/indicated_airspeed";
        for (int rest = first + i + 1; rest > 0; rest /= 4) condition += std::string(" ") + "+-*/"[rest % 4] + " 2";
        text += (i ? "," : "") + std::string(R"({"name": "r", "primaryCondition": ")") + condition + " > 0\"}";
    }
    return text + "]}]}";
}

// Requirements at the answer's limits: 8,192 values, three a requirement. A
// sanitizer build runs ten times slower or worse: there a tenth of them.
#if GW_SANITIZER(address) || GW_SANITIZER(thread)
constexpr int kRequirementsAtTheLimits = 272;
#else
constexpr int kRequirementsAtTheLimits = 2720;
#endif

}  // namespace gwtest
