// Running the headless simulator in step with the approach monitor's worker:
// when a run of the monitor's loop asks for a pass, the test waits for that
// pass before the simulator goes on, as if the worker were instant. The
// simulated clock then stands still while a pass runs, so the worker never
// falls behind the flight however busy the machine is. (The run itself reads
// the lines right after it asks: a quick worker may already have replaced
// them.)
#pragma once
#include <chrono>
#include <cstdint>
#include <thread>

#include "analysis/ApproachMonitor.h"
#include "core/GeneralConfig.h"
#include "rules/AircraftConfig.h"
#include "simhost/Host.h"
#include "ui/HUDWindow.h"

namespace gwtest {

// Calls of the monitor's loop so far; -1 while it is not registered.
inline int monitorLoopCalls(const simhost::Host& host) {
    for (const simhost::FlightLoopView& loop : host.flightLoops())
        if (loop.live && loop.callback == &ApproachMonitor::ApproachMonitorCallback) return loop.calls;
    return -1;
}

// Whether a run of the monitor's loop that reads these live values asks its
// worker for a pass, with the window, the setting and the aircraft's profile
// as they are before the run: an idle monitor (switched off, window hidden)
// and a run that hides the window for a switched-off profile or a replay ask
// for none; otherwise a descent below 1600 ft outside a replay does.
inline bool monitorRunAsksForAPass(double vsFpm, double aglFt, bool replay) {
    const bool visible = HUDWindow::Instance()->GetVisible();
    if (!GeneralConfig::Instance()->approachMonitorEnabled && !visible) return false;
    if (visible && (replay || !AircraftConfig::Instance()->enabled)) return false;
    return !replay && aglFt < 1600 && vsFpm < -100;
}

// Waits (in real time) until the worker has finished more passes than
// `before`; false after 30 s.
inline bool waitForMonitorPass(std::uint64_t before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ApproachMonitor::Instance()->completedPasses() <= before) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace gwtest
