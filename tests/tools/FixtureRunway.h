// Runway 27R of the fixture airport XGAA with its ILS, as the fixture
// simulator folder's navigation files give them.
#pragma once
#include "tools/scenario/Airfield.h"

inline scenario::Runway xgaa27R() {
    scenario::Runway r;
    r.airportIcao = "XGAA";
    r.airportName = "Glideward Alpha Intl";
    r.elevationFt = 320;
    r.name = "27R";
    r.begin = {45.49898831, 10.02103276};
    r.end = {45.50000000, 9.98000000};
    r.widthM = 45;
    return r;
}

inline scenario::ApproachAid xgaa27RIls() {
    scenario::ApproachAid a;
    a.loc = {4, "IGAA", 11030, 272.029, {45.50009547, 9.97615317}, 320};
    a.gs = scenario::Glideslope{"IGAA", 11030, 3.0, {45.50016229, 10.01724053}, 320};
    return a;
}

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tools/scenario/Scenario.h"

namespace scenario {
// Test names and failure messages show the scenario's name.
inline void PrintTo(const KindInfo& kind, std::ostream* out) { *out << kind.name; }

// A scenario's name as a test name ("ils-landing" becomes "ils_landing").
inline std::string nameOf(const ::testing::TestParamInfo<KindInfo>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}
}  // namespace scenario
