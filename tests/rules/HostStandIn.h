// Test-only answers to the simulator calls of the profile code (see HostStandIn.cpp).
#pragma once
#include <string>

// The file that XPLMGetPluginInfo reports as the plug-in's binary.
void setStandInPluginFile(const std::string& file);
