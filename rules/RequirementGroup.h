// A named list of requirements judged together.
// (First slice: the requirement model comes with the aircraft profiles.)
#pragma once

class RequirementGroup {};

inline bool operator==(const RequirementGroup&, const RequirementGroup&) { return true; }
inline bool operator!=(const RequirementGroup& a, const RequirementGroup& b) { return !(a == b); }
