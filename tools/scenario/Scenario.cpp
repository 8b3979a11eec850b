// The table of scenarios.
#include "tools/scenario/Scenario.h"

namespace scenario {

const std::vector<KindInfo>& kinds() {
    static const std::vector<double> kOneLeg = {150};
    static const std::vector<KindInfo> table = {
        // kind, name, description,
        //   aidNeeded, tunesIls, startDistanceNm, goAroundFt, fastExtraKn, strongCrosswind, firmBounce, takeOffAfterS,
        //   taxiLegsM, enginesOffAfterS, parkedSeconds
        {Kind::IlsLanding, "ils-landing", "ILS approach from 10 NM, flare, touchdown, rollout, taxi off",
         AidNeeded::Ils, true, 10.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::LocLanding, "loc-landing", "localizer approach (NAV1 on a localizer without glideslope), touchdown, taxi off",
         AidNeeded::LocalizerOnly, true, 6.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::VisualLanding, "visual-landing", "visual straight-in from 5 NM, NAV1 not tuned",
         AidNeeded::Any, false, 5.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::FastApproach, "fast-approach", "unstable approach: 25 kn too fast below the check height, slowed from about 500 ft",
         AidNeeded::Any, true, 6.0, 0, 25, false, false, 0, kOneLeg, -1, 5},
        {Kind::Crosswind, "crosswind", "crabbed approach in a strong crosswind, de-crab and wing-low touchdown",
         AidNeeded::Any, true, 6.0, 0, 0, true, false, 0, kOneLeg, -1, 5},
        {Kind::Bounce, "bounce", "late flare, firm touchdown, a bounce of about three seconds, second touchdown",
         AidNeeded::Any, true, 6.0, 0, 0, false, true, 0, kOneLeg, -1, 5},
        {Kind::TouchAndGo, "touch-and-go", "touchdown, a few seconds of rolling, take-off and climb-out",
         AidNeeded::Any, true, 6.0, 0, 0, false, false, 4, kOneLeg, -1, 5},
        {Kind::GoAround, "go-around", "approach down to 200 ft above the runway, go-around and climb",
         AidNeeded::Any, true, 6.0, 200, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::TaxiToGate, "taxi-to-gate", "landing, taxi off and to a stand, engines off",
         AidNeeded::Any, true, 6.0, 0, 0, false, false, 0, {250, 200}, 3, 15},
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
