#include "analysis/ApproachMonitor.h"

#include <exception>

#include "XPLMProcessing.h"
#include "core/Log.h"

ApproachMonitor* ApproachMonitor::Instance() {
    static ApproachMonitor instance;
    return &instance;
}

ApproachMonitor::~ApproachMonitor() {
    stopWorker = true;
    if (worker.joinable()) worker.join();
}

void ApproachMonitor::start() {
    XPLMRegisterFlightLoopCallback(&ApproachMonitor::ApproachMonitorCallback, 10.0f, this);
}

void ApproachMonitor::stop() {
    XPLMUnregisterFlightLoopCallback(&ApproachMonitor::ApproachMonitorCallback, this);
    stopWorker = true;
    try {
        if (worker.joinable()) worker.join();
    } catch (const std::exception& e) {
        Log(ERROR, "Exception in (%s) = %s", __PRETTY_FUNCTION__, e.what());
    }
}

float ApproachMonitor::ApproachMonitorCallback(float, float, int, void*) { return 0.5f; }
