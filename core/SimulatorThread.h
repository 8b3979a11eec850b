// Which thread is the simulator's main thread. Simulator calls are allowed on
// that thread only; code that may run elsewhere asks here before it reads the
// simulator.
#pragma once

namespace gw {

// Makes the calling thread the simulator's main thread. The thread that loads
// the plug-in is taken until then; the plug-in's start entry point and a
// headless host call this to be explicit.
void recordSimulatorThread();

// True on the thread recorded as the simulator's main thread.
bool onSimulatorThread();

}  // namespace gw
