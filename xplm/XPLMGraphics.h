// OpenGL state and texture helpers shared with the simulator.
#pragma once
#include "XPLMDefs.h"

// Sets OpenGL state through the simulator so its own record of that state stays in step.
XPLM_API void XPLMSetGraphicsState(int inEnableFog, int inNumberTexUnits, int inEnableLighting,
                                   int inEnableAlphaTesting, int inEnableAlphaBlending,
                                   int inEnableDepthTesting, int inEnableDepthWriting);
XPLM_API void XPLMBindTexture2d(int inTextureNum, int inTextureUnit);
// Reserves texture names from the simulator.
XPLM_API void XPLMGenerateTextureNumbers(int* outTextureIDs, int inCount);
