#include "analysis/TouchdownIndicator.h"

#include "XPLMProcessing.h"

TouchdownIndicator* TouchdownIndicator::Instance() {
    static TouchdownIndicator instance;
    return &instance;
}

void TouchdownIndicator::start() {
    XPLMRegisterFlightLoopCallback(&TouchdownIndicator::touchdownIndicatorCallback, 10.0f, this);
}

void TouchdownIndicator::stop() {
    XPLMUnregisterFlightLoopCallback(&TouchdownIndicator::touchdownIndicatorCallback, this);
}

float TouchdownIndicator::touchdownIndicatorCallback(float, float, int, void*) { return -1.0f; }
