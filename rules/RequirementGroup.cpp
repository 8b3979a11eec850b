/*
 * Holds a list of requirements and derives from it the group's display name, whether it can be
 * judged live, and when a primary condition last failed. Analysis trees reach every requirement's
 * conditions through one shared copy.
 */
#include "rules/RequirementGroup.h"

#include <algorithm>
#include <chrono>

RequirementGroup::RequirementGroup(Requirement requirement)
    : requirements(std::vector<Requirement>{std::move(requirement)}) {}

bool RequirementGroup::setGroupName(const std::string& text) {
    // "requirement" alone would read like a label, not a name the pilot chose.
    if (text == "requirement") return false;
    groupName = text;
    return true;
}

std::string RequirementGroup::getGroupOrReqName() const {
    if (!groupName.empty()) return groupName;
    // A group read from a profile may list no requirements, so front() is guarded.
    if (requirements.empty()) return "";
    return requirements.front().getName();
}

bool RequirementGroup::isLiveCapable() const {
    for (const Requirement& requirement : requirements)
        if (!requirement.isLiveCapable()) return false;
    return true;
}

bool RequirementGroup::setAnalysisTree(const nlohmann::ordered_json& tree) {
    return setAnalysisTree(std::make_shared<const nlohmann::ordered_json>(tree));
}

bool RequirementGroup::setAnalysisTree(const std::shared_ptr<const nlohmann::ordered_json>& tree) {
    for (Requirement& requirement : requirements) requirement.setAnalysisTree(tree);
    return true;
}

gw::UtcTime RequirementGroup::lastFailed() const {
    // At 12:00:00.7 the floor is 10:20:00, and a lastFalse of 09:00:00 yields 10:20:00.
    const gw::UtcTime floor =
        std::chrono::floor<std::chrono::seconds>(gw::utcNow()) - std::chrono::seconds(6000);
    gw::UtcTime latest = floor;
    for (const Requirement& requirement : requirements)
        latest = std::max(latest, requirement.primaryCondition.lastFalse);
    return latest;
}

bool operator==(const RequirementGroup& a, const RequirementGroup& b) {
    if (a.getGroupName() != b.getGroupName()) return false;
    if (a.groupDescription != b.groupDescription) return false;
    const std::vector<Requirement>& x = a.requirements;
    const std::vector<Requirement>& y = b.requirements;
    // Requirement's operator== is applied element by element in order, so the same requirements
    // reordered compare unequal.
    return x == y;
}
