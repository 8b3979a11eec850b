// The scenarios a flight can fly, by the names the command line uses.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace scenario {

enum class Kind { IlsLanding, LocLanding, VisualLanding, FastApproach, Crosswind, Bounce, TouchAndGo, GoAround, TaxiToGate };

// The approach aid a scenario needs on its runway.
enum class AidNeeded { Any, Ils, LocalizerOnly };

// One scenario's row: its name and everything that sets its flight apart
// (tools/fly/texts/scenarios.txt tells a person what each flies).
struct KindInfo {
    Kind kind;
    const char* name;
    AidNeeded aidNeeded;     // a runway without it is refused
    bool tunesIls;           // NAV1 on the runway's localizer (and glideslope) when it has one
    double startDistanceNm;  // default distance of the first frame before the threshold
    double goAroundFt;       // height above the runway where it goes around; 0: it lands
    double fastExtraKn;      // flown this much faster than the approach speed down to about 500 ft
    bool strongCrosswind;    // crabbed in a strong crosswind, else a light wind
    bool firmBounce;         // a late flare and a firm, springy contact that bounces once
    double takeOffAfterS;    // a touch-and-go: take-off roll this long after the touchdown; 0: none
    std::vector<double> taxiLegsM;  // straight legs after leaving the runway, a turn between two
    double enginesOffAfterS;  // engines stopped this long after stopping; negative: kept running
    double parkedSeconds;     // the flight ends this long after stopping
};

const std::vector<KindInfo>& kinds();
const KindInfo& info(Kind kind);
// The scenario by its name, in any case ("ILS-Landing" is ils-landing).
std::optional<Kind> kindByName(const std::string& name);
// Whether two names are the same as a person types them: letters in any case.
bool sameName(const std::string& a, const std::string& b);
// "ils-landing, visual-landing, ..." for messages.
std::string kindNames();

}  // namespace scenario
