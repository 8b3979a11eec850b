// The scenarios a flight can fly, by the names the command line uses.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace scenario {

enum class Kind { IlsLanding, VisualLanding, Crosswind, Bounce, TouchAndGo, GoAround, TaxiToGate };

struct KindInfo {
    Kind kind;
    const char* name;
    const char* description;
    bool needsIls;         // refused for a runway without an ILS
    bool tunesIls;         // NAV1 on the runway's ILS when it has one
    double startDistanceNm;  // default distance of the first frame before the threshold
};

const std::vector<KindInfo>& kinds();
const KindInfo& info(Kind kind);
std::optional<Kind> kindByName(const std::string& name);
// "ils-landing, visual-landing, ..." for messages.
std::string kindNames();

}  // namespace scenario
