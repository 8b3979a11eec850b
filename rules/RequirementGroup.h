// A named list of requirements judged together after a landing and by the
// approach monitor.
#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "core/Clock.h"
#include "rules/MinVector.h"
#include "rules/Requirement.h"

class RequirementGroup {
public:
    // A group of exactly this one requirement, unnamed.
    explicit RequirementGroup(Requirement requirement);
    // Holds exactly the requirements that `j` lists, possibly none.
    RequirementGroup(const nlohmann::ordered_json& j, bool conditionsSkipped);
    // The same; `read` tells whether the whole group was read (see from_json).
    RequirementGroup(const nlohmann::ordered_json& j, ConditionReading conditions, bool& read);

    // Refuses the name "requirement" (false); an empty text clears the name.
    bool setGroupName(const std::string& text);
    std::string getGroupName() const { return groupName; }
    // The group's name, or its first requirement's when unnamed (empty when it has none).
    std::string getGroupOrReqName() const;
    bool isSingleRequirement() const { return requirements.size() == 1; }
    // True when every requirement can be judged live; a group without any is.
    bool isLiveCapable() const;
    // Gives every requirement the analysis of the report being judged.
    bool setAnalysisTree(const nlohmann::ordered_json& tree);
    bool setAnalysisTree(const std::shared_ptr<const nlohmann::ordered_json>& tree);
    // When a primary condition was last false, but no earlier than 6000 s ago:
    // older failures no longer matter to the approach monitor.
    gw::UtcTime lastFailed() const;

    nlohmann::ordered_json to_json() const;
    // to_json() with its requirements left out: "requirements" is null.
    nlohmann::ordered_json outline() const;
    // False when the reading, or that of one of its requirements, stopped at
    // an error (logged); the group keeps what was read.
    bool from_json(const nlohmann::ordered_json& j, bool conditionsSkipped);
    bool from_json(const nlohmann::ordered_json& j, ConditionReading conditions);

    std::string groupDescription;
    std::optional<std::string> templateTitle;
    MinVector<Requirement> requirements;

private:
    std::string groupName;
};

// Name, description and the requirements in order; the template title does not count.
bool operator==(const RequirementGroup& a, const RequirementGroup& b);
inline bool operator!=(const RequirementGroup& a, const RequirementGroup& b) { return !(a == b); }
