// One touchdown's figures: position on the runway, attitude, wind and speed
// at contact, peak G load and sink rate after it.
#include "analysis/Tape.h"

void Tape::analyzeTouchdown(Touchdown&) {}
