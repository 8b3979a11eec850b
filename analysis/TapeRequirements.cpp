// The aircraft profile's requirements judged over the tape.
#include "analysis/Tape.h"

RequirementResult Tape::analyzeRequirement(Requirement&) { return RequirementResult(); }

std::optional<RequirementGroupResult> Tape::analyzeRequirementGroup(RequirementGroup&) { return std::nullopt; }
