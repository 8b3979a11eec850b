#include "rules/RequirementGroup.h"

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
    if (requirements.empty()) return "";
    return requirements.front().getName();
}

bool RequirementGroup::isLiveCapable() const {
    for (const Requirement& requirement : requirements)
        if (!requirement.isLiveCapable()) return false;
    return true;
}

bool operator==(const RequirementGroup& a, const RequirementGroup& b) {
    if (a.getGroupName() != b.getGroupName()) return false;
    if (a.groupDescription != b.groupDescription) return false;
    const std::vector<Requirement>& x = a.requirements;
    const std::vector<Requirement>& y = b.requirements;
    return x == y;
}
