#include "analysis/MonitorPass.h"

#include <algorithm>
#include <chrono>

#include "rules/RequirementGroup.h"

const ImVec4 kMonitorGreen(0.2f, 0.9f, 0.2f, 1.0f);

namespace {
// A group that failed at most this long before now (both in whole seconds)
// shows as recovered.
constexpr std::chrono::microseconds kRecoveredWithin(4999999);

// Judges one group; true when one of its requirements fails (its line added).
// `examined` tells whether any requirement applied at all.
bool failingRequirement(RequirementGroup& group, AllDref& sample, MonitorPassResult& result,
                        bool& examined) {
    for (Requirement& requirement : group.requirements) {
        if (requirement.type <= 0) continue;
        ConditionCheck& secondary = requirement.secondaryCondition;
        if (secondary.isLiveCapable() && !secondary.isMetOn(sample).met) {
            // The requirement does not apply now, nor do the group's later ones.
            examined = true;
            return false;
        }
        if (requirement.primaryCondition.isMetOn(sample).met) {
            examined = true;
            continue;
        }
        result.highestType = std::max(result.highestType, requirement.type);
        result.lines.push_back(ApproachMonitorMessage{requirementTypeColor(requirement.type),
                                                      requirement.type, requirement.getName()});
        return true;
    }
    return false;
}
}  // namespace

MonitorPassResult evaluateLiveGroups(std::vector<RequirementGroup>& groups, AllDref& sample,
                                     gw::UtcTime now, const std::atomic<bool>& stop) {
    MonitorPassResult result;
    const gw::UtcTime second = std::chrono::floor<std::chrono::seconds>(now);
    for (RequirementGroup& group : groups) {
        if (stop) {
            result.abandoned = true;
            return result;
        }
        if (!group.isLiveCapable()) continue;
        bool examined = false;
        if (failingRequirement(group, sample, result, examined)) continue;
        if (examined && second - group.lastFailed() <= kRecoveredWithin)
            result.lines.push_back(ApproachMonitorMessage{kMonitorGreen, -1, group.getGroupOrReqName()});
    }
    return result;
}
