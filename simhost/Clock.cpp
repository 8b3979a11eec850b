// Simulated time: frames of a fixed duration, the time datarefs that follow
// them, the UTC clock the plug-in reads through SimHostUtcMicroseconds and the
// clock that never goes back it reads through SimHostSteadyMicroseconds.
#include "simhost/Clock.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "XPLMProcessing.h"
#include "simhost/Context.h"
#include "simhost/DataRefs.h"
#include "simhost/Host.h"
#include "simhost/Modules.h"

namespace simhost {
namespace {

// Keeps one process-wide clock that moves only when advanceClock adds a fixed frame, and
// republishes four time datarefs after every change to it. resetClock restores the defaults below,
// and the Host setters change the frame, the UTC start or the flight start and republish at once.
// UTC is utcStart plus now, while the steady reading is now alone, so setUtcStart never moves the
// steady clock. updateTimeDataRefs writes through setSimulatorValue, which throws unless those
// four names are defined as host-owned scalars, so they must exist before any reset or advance.
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kDefaultFrame = 20000;               // 50 frames per second
constexpr std::int64_t kDefaultUtcStart = 1717243200000000;  // 2024-06-01T12:00:00Z

struct ClockState {
    // Atomic: plug-in worker threads stamp their log lines with this clock.
    std::atomic<std::int64_t> now{0};
    std::atomic<std::int64_t> utcStart{kDefaultUtcStart};
    std::int64_t frame = kDefaultFrame;
    std::int64_t flightStart = 0;
    int cycle = 0;
};

ClockState& clock() {
    // Allocated once and never deleted, so readers on other threads, or at exit, still find it.
    static ClockState* instance = new ClockState;
    return *instance;
}

double seconds(std::int64_t micros) { return static_cast<double>(micros) / kMicrosPerSecond; }

void updateTimeDataRefs() {
    const ClockState& c = clock();
    const std::int64_t now = c.now.load();
    const std::int64_t utc = c.utcStart.load() + now;
    // Folds negative instants into [0, one day): utc = -1 s gives -1,000,000 % 86,400,000,000 =
    // -1,000,000, and adding a day then taking the remainder again gives 86,399,000,000, one
    // second before midnight.
    const std::int64_t microsOfDay = ((utc % (86400 * kMicrosPerSecond)) + 86400 * kMicrosPerSecond) %
                                     (86400 * kMicrosPerSecond);
    detail::setSimulatorValue("sim/time/total_running_time_sec", seconds(now));
    detail::setSimulatorValue("sim/time/total_flight_time_sec", seconds(now - c.flightStart));
    detail::setSimulatorValue("sim/time/zulu_time_sec", seconds(microsOfDay));
    detail::setSimulatorValue("sim/operation/misc/frame_rate_period", seconds(c.frame));
}

}  // namespace

namespace detail {

void resetClock() {
    ClockState& c = clock();
    c.now = 0;
    c.utcStart = kDefaultUtcStart;
    c.frame = kDefaultFrame;
    c.flightStart = 0;
    c.cycle = 0;
    updateTimeDataRefs();
}

void advanceClock() {
    ClockState& c = clock();
    // With the default frame, three advances give now = 60000, so elapsed time reads 0.06 s and
    // the cycle count reads 3.
    c.now += c.frame;
    ++c.cycle;
    updateTimeDataRefs();
}

std::int64_t nowMicroseconds() { return clock().now.load(); }
std::int64_t frameMicroseconds() { return clock().frame; }
int cycle() { return clock().cycle; }

}  // namespace detail

void Host::setFrameDuration(double seconds) {
    // Rounded to whole microseconds before the check: 1/60 s becomes 16667, while 0.0000004 s
    // rounds to 0 and throws. The new frame applies from the next advance, and now is not
    // recomputed.
    const auto micros = static_cast<std::int64_t>(std::llround(seconds * kMicrosPerSecond));
    if (micros <= 0) throw std::invalid_argument("frame duration must be positive");
    clock().frame = micros;
    updateTimeDataRefs();
}

double Host::frameDuration() const { return seconds(clock().frame); }
double Host::elapsedSeconds() const { return seconds(clock().now.load()); }
int Host::cycleNumber() const { return clock().cycle; }

void Host::setUtcStart(std::int64_t microsecondsSinceEpoch) {
    clock().utcStart = microsecondsSinceEpoch;
    updateTimeDataRefs();
}

std::int64_t Host::utcMicroseconds() const { return SimHostUtcMicroseconds(); }

void Host::resetFlightTime() {
    clock().flightStart = clock().now.load();
    updateTimeDataRefs();
}

}  // namespace simhost

XPLM_API std::int64_t SimHostUtcMicroseconds(void) {
    const simhost::ClockState& c = simhost::clock();
    return c.utcStart.load() + c.now.load();
}

XPLM_API std::int64_t SimHostSteadyMicroseconds(void) { return simhost::clock().now.load(); }

XPLM_API float XPLMGetElapsedTime(void) {
    SIMHOST_SDK_ENTRY(0.0f);
    return static_cast<float>(simhost::seconds(simhost::clock().now.load()));
}

XPLM_API int XPLMGetCycleNumber(void) {
    SIMHOST_SDK_ENTRY(0);
    return simhost::clock().cycle;
}
