// The table of scenarios.
#include "tools/scenario/Scenario.h"

namespace scenario {

const std::vector<KindInfo>& kinds() {
    static const std::vector<double> kOneLeg = {150};
    static const std::vector<KindInfo> table = {
        // kind, name, description,
        //   needsIls, tunesIls, startDistanceNm, goAroundFt, strongCrosswind, firmBounce, takeOffAfterS,
        //   taxiLegsM, enginesOffAfterS, parkedSeconds
        {Kind::IlsLanding, "ils-landing", "ILS approach from 10 NM, flare, touchdown, rollout, taxi off",
         true, true, 10.0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::VisualLanding, "visual-landing", "visual straight-in from 5 NM, NAV1 not tuned",
         false, false, 5.0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::Crosswind, "crosswind", "crabbed approach in a strong crosswind, de-crab and wing-low touchdown",
         false, true, 6.0, 0, true, false, 0, kOneLeg, -1, 5},
        {Kind::Bounce, "bounce", "late flare, firm touchdown, a bounce of about three seconds, second touchdown",
         false, true, 6.0, 0, false, true, 0, kOneLeg, -1, 5},
        {Kind::TouchAndGo, "touch-and-go", "touchdown, a few seconds of rolling, take-off and climb-out",
         false, true, 6.0, 0, false, false, 4, kOneLeg, -1, 5},
        {Kind::GoAround, "go-around", "approach down to 200 ft above the runway, go-around and climb",
         false, true, 6.0, 200, false, false, 0, kOneLeg, -1, 5},
        {Kind::TaxiToGate, "taxi-to-gate", "landing, taxi off and to a stand, engines off",
         false, true, 6.0, 0, false, false, 0, {250, 200}, 3, 15},
    };
    return table;
}

const KindInfo& info(Kind kind) {
    for (const KindInfo& k : kinds())
        if (k.kind == kind) return k;
    return kinds().front();
}

std::optional<Kind> kindByName(const std::string& name) {
    for (const KindInfo& k : kinds())
        if (name == k.name) return k.kind;
    return std::nullopt;
}

std::string kindNames() {
    std::string names;
    for (const KindInfo& k : kinds()) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    return names;
}

}  // namespace scenario
