// Running the headless simulator until something that happens in real time
// (a network exchange, a file write, a loader thread) has shown in it, with a
// bound on the real time a test waits.
#pragma once
#include <chrono>
#include <thread>

#include "simhost/Host.h"

namespace gwtest {

// How a wait runs the simulator: `step` of simulated time (in whole frames)
// between two looks at the condition, then a `pause` of real time so that the
// threads that work in real time get along; it gives up once `limit` of real
// time has passed.
struct HostPace {
    double step;  // seconds; kFrameByFrame: one frame
    std::chrono::microseconds pause;
    std::chrono::steady_clock::duration limit;
};

constexpr double kFrameByFrame = 0;

// Runs `host` at `pace` until `condition` holds; false when it does not
// within the pace's limit.
template <typename Condition>
bool runHostUntil(simhost::Host& host, Condition&& condition, const HostPace& pace) {
    const auto end = std::chrono::steady_clock::now() + pace.limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (pace.step == kFrameByFrame)
            host.runFrames(1);
        else
            host.runFor(pace.step);
        std::this_thread::sleep_for(pace.pause);
    }
    return true;
}

}  // namespace gwtest
