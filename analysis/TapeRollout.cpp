// The rollout's figures: centre-line and pitch maxima, remaining runway, roll
// distance and landing distance from 50 ft.
#include "analysis/Tape.h"

bool Tape::analyzeRollout(std::optional<Rollout>&, std::vector<Touchdown>, Rwy_struct) { return false; }
