// The result of one requirement group of the aircraft profile for a landing.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "analysis/RequirementResult.h"

using ordered_json = nlohmann::ordered_json;

struct RequirementGroupResult {
    RequirementGroupResult() = default;
    // The group's result decided by one requirement's outcome.
    explicit RequirementGroupResult(const RequirementResult& deciding)
        : primary(deciding.result),
          name(deciding.name),
          error(deciding.error),
          description(deciding.description),
          type(deciding.type) {}

    // true: passed; false: failed; absent: no requirement of the group applied.
    // A default result therefore counts as failed.
    std::optional<bool> primary = false;
    std::string name = "Untitled Requirement";
    std::string error;        // evaluation error, empty when none
    std::string description;  // of the deciding requirement
    int type = 0;             // 0 Info, 1 Caution, 2 Warning

    // "primary" is null when absent; "error" and "description" only when not empty.
    ordered_json to_json() const;
    // "primary" is present only when the object holds a boolean there.
    bool from_json(const ordered_json& j);
};
