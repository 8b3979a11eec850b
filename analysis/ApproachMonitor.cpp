#include "analysis/ApproachMonitor.h"

#include "XPLMProcessing.h"
#include "core/Guard.h"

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
    gw::guarded(__PRETTY_FUNCTION__, [this] {
        if (worker.joinable()) worker.join();
    });
}

float ApproachMonitor::ApproachMonitorCallback(float, float, int, void*) { return 0.5f; }
