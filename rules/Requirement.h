// One rule of an aircraft profile: over a stretch of a landing its primary
// condition must hold, when its secondary condition says the rule applies.
#pragma once
#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "rules/ConditionCheck.h"

struct ImVec4;
namespace gw {
class RepeatableLine;
}

// Indexed by Requirement::type.
extern const char* const REQ_TYPE_NAMES[3];

// White, yellow or orange for Info, Caution and Warning; red, with an ERROR
// line, for any other type.
ImVec4 requirementTypeColor(int type);

// The bounds of the lines "Requirement type %d does not exist. (names)" and
// "(color)", wherever a type is named or coloured.
gw::RepeatableLine& unknownTypeNameLines();
gw::RepeatableLine& unknownTypeColorLines();

class Requirement {
public:
    // The default rule: empty primary condition, applies always ("1"),
    // from the check height to 3 s before touchdown, a Warning.
    Requirement();
    // Starts with five empty conditions, then reads `j`.
    Requirement(const nlohmann::ordered_json& j, bool conditionsSkipped);

    void setName(const std::string& text);
    std::string getName() const { return name; }
    // Whether the primary condition can be judged from dataref values alone.
    bool isLiveCapable() const { return primaryCondition.isLiveCapable(); }
    // Gives all five conditions the analysis of the report being judged.
    bool setAnalysisTree(const nlohmann::ordered_json& tree);
    bool setAnalysisTree(const std::shared_ptr<const nlohmann::ordered_json>& tree);
    // The five conditions, in the order the reader reads them.
    std::array<ConditionCheck*, 5> conditions();

    std::string getCurrentTypeName() const;
    ImVec4 getCurrentTypeColor() const;

    nlohmann::ordered_json to_json() const;
    // False when the reading stopped at an error (logged).
    bool from_json(const nlohmann::ordered_json& j, bool conditionsSkipped);
    bool from_json(const nlohmann::ordered_json& j, ConditionReading conditions);

    ConditionCheck primaryCondition;
    ConditionCheck secondaryCondition;
    ConditionCheck beginConditionMarker;
    ConditionCheck endConditionMarker;
    ConditionCheck secondaryConditionMarker;
    int tolerance = 0;  // milliseconds the primary condition may stay false
    int type = 2;       // 0 Info, 1 Caution, 2 Warning
    std::string description;
    std::string templateTitle;

private:
    std::string name = "Untitled requirement";
};

// Name, the five condition texts, tolerance, description and type; neither the
// template title nor the conditions' evaluation state count.
bool operator==(const Requirement& a, const Requirement& b);
inline bool operator!=(const Requirement& a, const Requirement& b) { return !(a == b); }
