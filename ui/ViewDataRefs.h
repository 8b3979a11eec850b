// The simulator's datarefs every window reads: VR on or off, the current view
// (modelview and projection matrices, viewport) and the frame period.
#pragma once
#include "ui/WindowGeometry.h"

namespace imgwindow {

// Looks the five datarefs up; each window's construction does (handles stay
// valid for the simulator's life, so the last lookup serves every window).
void lookUpViewDataRefs();

bool vrEnabled();
windowgeometry::View currentView();
// The last frame's duration in seconds; 0 or less when unknown.
float frameRatePeriod();

}  // namespace imgwindow
