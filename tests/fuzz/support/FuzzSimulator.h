// What the fuzz targets of the plug-in's readers share: the headless simulator
// they run in, and the clearing of what each input leaves in process-wide
// state (log lines, queued requests, the welcome window), so that a long run
// exercises the reader instead of growing the logs.
#pragma once
#include <string>

namespace gwfuzz {

// Starts the headless simulator once, in a temporary simulator folder that is
// also the working folder; returns that folder.
const std::string& simulatorFolder();

// Writes bytes to a file, replacing it.
void writeFile(const std::string& path, const char* data, std::size_t size);

// Forgets what one input left behind in process-wide state.
void forgetInput();

}  // namespace gwfuzz
