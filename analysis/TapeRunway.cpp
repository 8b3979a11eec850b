// The runway and airport of the landing, detected at the first touchdown.
#include "analysis/Tape.h"

bool Tape::findRunway() { return false; }
