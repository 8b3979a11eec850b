// The edit form of one requirement in the settings window's requirement
// editor: plain texts and numbers that become a requirement only when applied.
#pragma once
#include <string>

#include "rules/Requirement.h"

struct RequirementHolder {
    std::string name;
    std::string primaryCondition;
    std::string secondaryCondition;
    std::string beginConditionMarker;
    std::string endConditionMarker;
    std::string secondaryConditionMarker;
    bool useSecondaryCondition = false;
    // States of the five "Check" buttons.
    int primaryCheck = 0;
    int secondaryCheck = 0;
    int beginCheck = 0;
    int endCheck = 0;
    int secondaryMarkerCheck = 0;
    int tolerance = 0;  // milliseconds
    int type = 2;
    std::string description;

    static RequirementHolder from_requirement(const Requirement& requirement);
    // A new requirement from the form; each condition is evaluated once. The
    // secondary condition is "1" (always) unless it is in use.
    Requirement to_requirement() const;
};
