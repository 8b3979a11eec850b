#include "core/CustomDatarefHandler.h"

#include "XPLMProcessing.h"

CustomDatarefHandler::CustomDatarefHandler() {
    XPLMRegisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, 0.1f, this);
}

CustomDatarefHandler::~CustomDatarefHandler() {
    XPLMUnregisterFlightLoopCallback(&CustomDatarefHandler::flightLoopCallback, this);
}

float CustomDatarefHandler::flightLoopCallback(float, float, int, void*) { return -1.0f; }
