// The table of scenarios.
#include "tools/scenario/Scenario.h"

#include <algorithm>
#include <cctype>

namespace scenario {

// Both tables are function-local statics, built on the first call and shared by every caller after
// it. kOneLeg, a single 150 m taxi leg, serves every row except taxi-to-gate. That row has two
// legs, 250 m and 200 m, with a turn between them.
const std::vector<KindInfo>& kinds() {
    static const std::vector<double> kOneLeg = {150};
    static const std::vector<KindInfo> table = {
        // kind, name (tools/fly/texts/scenarios.txt tells what each flies),
        //   aidNeeded, tunesIls, startDistanceNm, goAroundFt, fastExtraKn, strongCrosswind, firmBounce, takeOffAfterS,
        //   taxiLegsM, enginesOffAfterS, parkedSeconds
        {Kind::IlsLanding, "ils-landing", AidNeeded::Ils, true, 10.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::LocLanding, "loc-landing", AidNeeded::LocalizerOnly, true, 6.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::VisualLanding, "visual-landing", AidNeeded::Any, false, 5.0, 0, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::FastApproach, "fast-approach", AidNeeded::Any, true, 6.0, 0, 25, false, false, 0, kOneLeg, -1, 5},
        {Kind::Crosswind, "crosswind", AidNeeded::Any, true, 6.0, 0, 0, true, false, 0, kOneLeg, -1, 5},
        {Kind::Bounce, "bounce", AidNeeded::Any, true, 6.0, 0, 0, false, true, 0, kOneLeg, -1, 5},
        {Kind::TouchAndGo, "touch-and-go", AidNeeded::Any, true, 6.0, 0, 0, false, false, 4, kOneLeg, -1, 5},
        {Kind::GoAround, "go-around", AidNeeded::Any, true, 6.0, 200, 0, false, false, 0, kOneLeg, -1, 5},
        {Kind::TaxiToGate, "taxi-to-gate", AidNeeded::Any, true, 6.0, 0, 0, false, false, 0, {250, 200}, 3, 15},
    };
    return table;
}

// A kind missing from the table falls back to the first row, ils-landing, rather than failing.
const KindInfo& info(Kind kind) {
    for (const KindInfo& k : kinds())
        if (k.kind == kind) return k;
    return kinds().front();
}

// Matches without regard to case and returns the first row that matches. An unknown name gives
// nullopt.
std::optional<Kind> kindByName(const std::string& name) {
    for (const KindInfo& k : kinds())
        if (sameName(name, k.name)) return k.kind;
    return std::nullopt;
}

bool sameName(const std::string& a, const std::string& b) {
    // The sizes are compared first, so std::equal never reads past the end of `b`. Each char is
    // cast to unsigned char before toupper, because passing a negative char is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string kindNames() {
    std::string names;
    // Joins the names in table order, separated by ", ".
    for (const KindInfo& k : kinds()) {
        if (!names.empty()) names += ", ";
        names += k.name;
    }
    return names;
}

}  // namespace scenario
