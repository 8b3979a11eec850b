// What the fuzz targets of the plug-in's components share: the headless simulator
// they run in, and the clearing of what each input leaves in process-wide
// state (log lines, the components' state, the welcome window), so that a
// long run exercises the reader instead of growing the logs.
#pragma once
#include <string>

#include "fuzz/support/FuzzFiles.h"

namespace gwfuzz {

// Starts the headless simulator once, in a temporary simulator folder that is
// also the working folder; returns that folder.
const std::string& simulatorFolder();

// Forgets what one input left behind in process-wide state.
void forgetInput();

}  // namespace gwfuzz
