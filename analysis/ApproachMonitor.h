// The live approach monitor behind the head-up window: its flight loop,
// registered at start and unregistered at stop, and the worker's stop
// protocol; no worker evaluates the approach.
#pragma once
#include <atomic>
#include <thread>

class ApproachMonitor {
public:
    static ApproachMonitor* Instance();
    ~ApproachMonitor();
    ApproachMonitor(const ApproachMonitor&) = delete;
    ApproachMonitor& operator=(const ApproachMonitor&) = delete;

    // Registers the monitor's loop, first call after 10 s, then every 0.5 s.
    void start();
    // Unregisters the loop and ends and joins a running worker; never throws.
    void stop();

    static float ApproachMonitorCallback(float elapsedSinceLastCall, float elapsedSinceLastLoop,
                                         int counter, void* refcon);

    bool showHud = false;
    bool stopRequest = false;

private:
    ApproachMonitor() = default;

    std::thread worker;
    std::atomic<bool> trigger{false};
    std::atomic<bool> stopWorker{true};
};
