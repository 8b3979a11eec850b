// The simulator's log for tests that run without the headless host: the
// plug-in's own in-memory log is all these tests read.
#include "XPLMUtilities.h"

void XPLMDebugString(const char*) {}
