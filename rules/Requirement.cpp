/*
 * Gives a requirement its default conditions and name, hands analysis trees to its conditions,
 * names and colours its type, and compares requirements. Type names and colours come from
 * three-entry tables indexed by type. Any other type gets "TYPE ERROR" or red, plus an ERROR line
 * held back by a shared RepeatableLine, so a bad type met at every monitor pass or frame does not
 * flood the log. Equality looks only at texts and settings, never at the conditions' evaluation
 * state.
 */
#include "rules/Requirement.h"

#include <imgui.h>

#include "core/Log.h"
#include "core/RepeatableLine.h"

const char* const REQ_TYPE_NAMES[3] = {"Info", "Caution", "Warning"};

namespace {
const ImVec4 kTypeColors[3] = {
    ImVec4(1.0f, 1.0f, 1.0f, 1.0f),     // Info: white
    ImVec4(1.0f, 1.0f, 0.0f, 1.0f),     // Caution: yellow
    ImVec4(0.89f, 0.32f, 0.03f, 1.0f),  // Warning: orange
};

// Only indices 0 to 2 exist in REQ_TYPE_NAMES and kTypeColors, so every table read is guarded by
// this check first.
bool knownType(int type) { return type >= 0 && type <= 2; }
}  // namespace

// A profile's rule of an unknown type is named and coloured at every monitor
// pass and every frame that shows it.
gw::RepeatableLine& unknownTypeNameLines() {
    static gw::RepeatableLine lines{10, gw::RepeatableLine::kMinute, ERROR, "Requirement type does not exist (names)"};
    return lines;
}

gw::RepeatableLine& unknownTypeColorLines() {
    static gw::RepeatableLine lines{10, gw::RepeatableLine::kMinute, ERROR, "Requirement type does not exist (color)"};
    return lines;
}

Requirement::Requirement() {
    secondaryCondition.setCondition("1");
    beginConditionMarker.setCondition("#CH");
    endConditionMarker.setCondition("#TD-3000ms");
    secondaryConditionMarker.setCondition("#TD-3000ms");
}

void Requirement::setName(const std::string& text) {
    // An empty text falls back to the default, so a group's getGroupOrReqName never shows a blank
    // requirement name.
    name = text.empty() ? "Untitled requirement" : text;
}

bool Requirement::setAnalysisTree(const nlohmann::ordered_json& tree) {
    // Copies the tree once into a shared_ptr, so all five conditions share that single copy
    // instead of each holding its own.
    return setAnalysisTree(std::make_shared<const nlohmann::ordered_json>(tree));
}

bool Requirement::setAnalysisTree(const std::shared_ptr<const nlohmann::ordered_json>& tree) {
    for (ConditionCheck* condition : conditions()) condition->setAnalysisTree(tree);
    // Always true; nothing the conditions do with the tree is checked here.
    return true;
}

// The pointers point into this object and stay valid only while it lives unmoved, e.g. not across
// a reallocation of a vector holding it.
std::array<ConditionCheck*, 5> Requirement::conditions() {
    return {&primaryCondition, &secondaryCondition, &beginConditionMarker, &endConditionMarker,
            &secondaryConditionMarker};
}

std::string Requirement::getCurrentTypeName() const {
    if (knownType(type)) return REQ_TYPE_NAMES[type];
    if (unknownTypeNameLines().allow()) Log(ERROR, "Requirement type %d does not exist. (names)", type);
    // The returned text is the same for every unknown type, whatever its value.
    return "TYPE ERROR";
}

ImVec4 requirementTypeColor(int type) {
    if (knownType(type)) return kTypeColors[type];
    if (unknownTypeColorLines().allow()) Log(ERROR, "Requirement type %d does not exist. (color)", type);
    // The unknown-type colour is opaque red, distinct from the three known colours.
    return ImVec4(1.0f, 0.0f, 0.0f, 1.0f);
}

ImVec4 Requirement::getCurrentTypeColor() const { return requirementTypeColor(type); }

bool operator==(const Requirement& a, const Requirement& b) {
    return a.getName() == b.getName() &&
           a.primaryCondition.getCondition() == b.primaryCondition.getCondition() &&
           a.secondaryCondition.getCondition() == b.secondaryCondition.getCondition() &&
           a.beginConditionMarker.getCondition() == b.beginConditionMarker.getCondition() &&
           a.endConditionMarker.getCondition() == b.endConditionMarker.getCondition() &&
           a.secondaryConditionMarker.getCondition() ==
               b.secondaryConditionMarker.getCondition() &&
           a.tolerance == b.tolerance && a.description == b.description && a.type == b.type;
}
