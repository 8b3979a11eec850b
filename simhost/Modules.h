// What the host's modules offer each other: start-up and reset, per-plug-in
// counts and clean-up at unload, and the per-frame work. Internal to simhost/.
#pragma once
#include <cstdint>
#include <string>

#include "XPLMDefs.h"
#include "XPLMProcessing.h"
#include "XPLMUtilities.h"

namespace simhost::detail {

// Host.cpp: makes sure the host is set up before the first SDK call is served.
void ensureStarted();

// Plugins.cpp
void unloadAllPlugins();

// Log.cpp
void resetLog();
void openLogFile(const std::string& simRoot);

// Clock.cpp
void resetClock();
void advanceClock();  // one frame: time, cycle and the time datarefs
std::int64_t nowMicroseconds();
std::int64_t frameMicroseconds();
int cycle();

// DataRefs.cpp, SimDataRefs.cpp
void resetDataRefs();
void defineSimulatorDataRefs();
int countDataAccessorsOf(XPLMPluginID owner);
int countSharedDataOf(XPLMPluginID owner);
void dropDataRefsOf(XPLMPluginID owner);

// FlightLoops.cpp
void resetFlightLoops();
void runFlightLoops(XPLMFlightLoopPhaseType phase);
int countFlightLoopsOf(XPLMPluginID owner);
void dropFlightLoopsOf(XPLMPluginID owner);

// Commands.cpp
void resetCommands();
void continueHeldCommands();
void runCommandOnce(XPLMCommandRef command);
std::string commandName(XPLMCommandRef command);
int countCommandHandlersOf(XPLMPluginID owner);
void dropCommandHandlersOf(XPLMPluginID owner);

// Menus.cpp
void resetMenus();
int countMenusOf(XPLMPluginID owner);
void dropMenusOf(XPLMPluginID owner);

// Windows.cpp, Graphics.cpp
void resetWindows();
void resetGraphics();
int countWindowsOf(XPLMPluginID owner);
void dropWindowsOf(XPLMPluginID owner);

// Frame hooks (Host.cpp)
void resetFrameHooks();
void runFrameHooks();

}  // namespace simhost::detail
