// The touchdowns of a landing, the approach's window and check height, and
// the end of the rollout, found on the tape's samples.
#include "analysis/Tape.h"

bool Tape::findTimestamps() { return false; }

bool Tape::findApproachType(Approach&) { return false; }
