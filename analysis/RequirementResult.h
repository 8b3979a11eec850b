// The outcome of one requirement of the aircraft profile for a landing.
#pragma once
#include <optional>
#include <string>

struct RequirementResult {
    // empty: the requirement does not apply to this landing; true: passed;
    // false: failed.
    std::optional<bool> result;
    int type = 0;  // the requirement's type: 0 Info, 1 Caution, 2 Warning
    std::string name = "Untitled Requirement";
    std::string error;  // why the requirement cannot be evaluated
    std::string description;
};
