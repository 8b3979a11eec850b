// Ctrl-C, a kill or a closed terminal during a flight: the flight stops at
// the next frame, the plug-in is unloaded as after any flight, and the tool
// removes what the flight wrote. A second signal ends the process at once.
#pragma once
#include <string>

namespace fly {

// Catches SIGINT, SIGTERM and SIGHUP from now on.
void catchStopSignals();

// The signal that asked the flight to stop, or 0.
int stopSignal();

// How a person made that signal: "Ctrl-C (SIGINT)".
std::string stopSignalName(int signal);

}  // namespace fly
