// Flight loops on the simulated clock: interval rules of both APIs, the
// callback's arguments, changes from inside callbacks, and the time datarefs.
#include <algorithm>
#include <functional>
#include <stdexcept>

#include <gmock/gmock.h>

#include "HostTest.h"
#include "XPLMProcessing.h"
#include "simhost/Clock.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A scripted flight loop: returns the scripted intervals in turn (the last one
// over and over) and records every call.
struct Script {
    // The intervals become the scripted returns; the recording vectors start empty and gain one
    // entry per call.
    explicit Script(std::vector<float> intervals = {}) : returns(std::move(intervals)) {}

    // Values handed back by next(), one per call in order; it must hold at least one value before
    // the loop first runs.
    std::vector<float> returns;
    // The cycle number of each call, so its size is also the number of calls so far; tests compare
    // it against expected frame numbers.
    std::vector<int> cycles;
    std::vector<float> sinceLastCall;
    std::vector<float> sinceLastFlightLoop;
    std::vector<int> counters;
    // Runs after the call is recorded and before next() picks the return value, so a throw here
    // leaves the call recorded but returns nothing.
    std::function<void()> during;  // extra work inside the callback

    // The index is taken after scripted() has pushed this call's cycle, so cycles.size() - 1 is
    // this call's position, clamped to the last return. For returns {0.5, 0.0}, the first call
    // gives 0.5 and the second and every later call give 0.0.
    float next() {
        const std::size_t i = std::min(cycles.size() - 1, returns.size() - 1);
        return returns[i];
    }
};

// The common callback for every scripted loop: the refcon selects the Script, the call is
// recorded, `during` runs, and the scripted interval goes back to the host.
float scripted(float sinceLastCall, float sinceLastFlightLoop, int counter, void* refcon) {
    auto* s = static_cast<Script*>(refcon);
    s->cycles.push_back(XPLMGetCycleNumber());
    s->sinceLastCall.push_back(sinceLastCall);
    s->sinceLastFlightLoop.push_back(sinceLastFlightLoop);
    s->counters.push_back(counter);
    if (s->during) s->during();
    return s->next();
}

// An in-process plug-in is added so that SDK calls made from test code have a calling plug-in.
// With 0.1 s frames, cycle n falls at n × 0.1 s, which is how the tests turn cycle numbers into
// simulated times.
class FlightLoopTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host.addInProcessPlugin({"/test.xpl", "Test", "test.loops", "", {}});
        host.setFrameDuration(0.1);
    }
};

// Legacy loops get their first interval at XPLMRegisterFlightLoopCallback; Created loops get it
// from XPLMScheduleFlightLoop after XPLMCreateFlightLoop.
enum class Api { Legacy, Created };

struct IntervalCase {
    const char* description;
    Api api;
    float first;                // interval given at registration or scheduling
    // Returned by the callback in turn, the last one repeated.
    std::vector<float> returns;
    double seconds;             // simulated time to run, at 0.1 s a frame
    std::vector<int> cycles;    // frames in which the loop runs
};

// Worked cases at 0.1 s frames. With 0.25 s the first call falls due at 0.25 s and runs in frame
// 3, at 0.3 s. The next is due 0.25 s after that call, at 0.55 s, so frame 6, then frame 9: the
// interval counts from the actual call, not from the due time. In "frames then seconds", frame 1
// returns 0.5, so the next call is at 0.6 s (frame 6), which returns 0 and stops.
TEST_F(FlightLoopTest, IntervalsAreSecondsWhenPositiveFramesWhenNegativeAndZeroStops) {
    const IntervalCase cases[] = {
        {"every second", Api::Legacy, 1.0f, {1.0f}, 3.0, {10, 20, 30}},
        {"every frame", Api::Legacy, -1.0f, {-1.0f}, 0.5, {1, 2, 3, 4, 5}},
        {"every third frame", Api::Created, -3.0f, {-3.0f}, 1.0, {3, 6, 9}},
        {"registered with 0: never", Api::Legacy, 0.0f, {-1.0f}, 2.0, {}},
        {"returning 0 stops", Api::Created, 0.5f, {0.0f}, 3.0, {5}},
        {"seconds between frames round up to the next frame", Api::Legacy, 0.25f, {0.25f}, 1.0, {3, 6, 9}},
        {"seconds then frames", Api::Created, 0.2f, {-2.0f}, 1.0, {2, 4, 6, 8, 10}},
        {"frames then seconds then stop", Api::Legacy, -1.0f, {0.5f, 0.0f}, 2.0, {1, 6}},
    };
    // The host is reset for each case and the plug-in and frame length are set again, so no loop
    // from an earlier case stays registered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        host.reset();
        host.addInProcessPlugin({"/test.xpl", "Test", "test.loops", "", {}});
        host.setFrameDuration(0.1);
        Script script;
        script.returns = c.returns;
        XPLMFlightLoopID id = nullptr;
        if (c.api == Api::Legacy) {
            XPLMRegisterFlightLoopCallback(scripted, c.first, &script);
        } else {
            // Fields in order: struct size, phase, callback and refcon; the refcon is the Script
            // that scripted() casts back.
            XPLMCreateFlightLoop_t params{sizeof params, xplm_FlightLoop_Phase_AfterFlightModel, scripted, &script};
            id = XPLMCreateFlightLoop(&params);
            // The final 1 counts the first interval from now.
            XPLMScheduleFlightLoop(id, c.first, 1);
        }
        host.runFor(c.seconds);
        EXPECT_THAT(script.cycles, ElementsAreArray(c.cycles));
    }
}

// The three frames bring the clock to 0.3 s, so the 1.0 s registration falls due at 1.3 s (cycle
// 13). Its 1.5 s return gives 2.8 s (cycle 28), and the next call at 4.3 s is past the 3.3 s end.
// The time since the last flight loop is one frame, 0.1 s, and the counter here equals the cycle.
TEST_F(FlightLoopTest, TheCallbackIsToldTheTimeSinceItsLastCallTheFrameAndTheCounter) {
    Script script{{1.5f}};
    host.runFrames(3);  // registration at 0.3 s
    XPLMRegisterFlightLoopCallback(scripted, 1.0f, &script);
    host.runFor(3.0);
    ASSERT_THAT(script.cycles, ElementsAre(13, 28));
    EXPECT_FLOAT_EQ(script.sinceLastCall[0], 1.0f);  // since registration
    EXPECT_FLOAT_EQ(script.sinceLastCall[1], 1.5f);
    EXPECT_FLOAT_EQ(script.sinceLastFlightLoop[0], 0.1f);
    EXPECT_THAT(script.counters, ElementsAre(13, 28));
}

// Creating a loop does not schedule it; scheduled after frame 5 with -1, it runs in frames 6 and
// 7.
TEST_F(FlightLoopTest, ANewlyCreatedLoopWaitsUntilScheduled) {
    Script script{{-1.0f}};
    XPLMCreateFlightLoop_t params{sizeof params, xplm_FlightLoop_Phase_BeforeFlightModel, scripted, &script};
    XPLMFlightLoopID id = XPLMCreateFlightLoop(&params);
    host.runFrames(5);
    EXPECT_TRUE(script.cycles.empty());
    XPLMScheduleFlightLoop(id, -1.0f, 1);
    host.runFrames(2);
    EXPECT_THAT(script.cycles, ElementsAre(6, 7));
    XPLMDestroyFlightLoop(id);
    host.runFrames(2);
    EXPECT_EQ(script.cycles.size(), 2u);
    XPLMScheduleFlightLoop(id, -1.0f, 1);  // a destroyed loop stays gone
    host.runFrames(2);
    EXPECT_EQ(script.cycles.size(), 2u);
}

// After the 0.5 s call returns 0, scheduling with 0 counts from that call (0.5 + 1.0 = 1.5 s,
// cycle 15). Scheduling with 1 at 2.0 s counts from the present (3.0 s, cycle 30). Each call
// returns 0 again, so only these calls happen.
TEST_F(FlightLoopTest, SetIntervalCountsFromNowOrFromTheLastCall) {
    Script script{{0.0f}};
    XPLMRegisterFlightLoopCallback(scripted, 0.5f, &script);
    host.runFor(1.0);  // called at 0.5 s, then stopped
    ASSERT_THAT(script.cycles, ElementsAre(5));
    XPLMSetFlightLoopCallbackInterval(scripted, 1.0f, 0, &script);  // 1 s after the last call: 1.5 s
    host.runFor(1.0);
    EXPECT_THAT(script.cycles, ElementsAre(5, 15));
    XPLMSetFlightLoopCallbackInterval(scripted, 1.0f, 1, &script);  // 1 s from now: 3.0 s
    host.runFor(2.0);
    EXPECT_THAT(script.cycles, ElementsAre(5, 15, 30));
}

// Unregistering during the call stops all later frames and also drops the plug-in's flight-loop
// registration count to zero.
TEST_F(FlightLoopTest, ALoopCanUnregisterItselfFromInsideItsCallback) {
    Script script{{-1.0f}};
    script.during = [&] { XPLMUnregisterFlightLoopCallback(scripted, &script); };
    XPLMRegisterFlightLoopCallback(scripted, -1.0f, &script);
    host.runFrames(5);
    EXPECT_THAT(script.cycles, ElementsAre(1));
    EXPECT_EQ(host.plugins()[0].registrations().flightLoops, 0);
}

TEST_F(FlightLoopTest, ACreatedLoopCanDestroyItselfFromInsideItsCallback) {
    Script script{{-1.0f}};
    XPLMCreateFlightLoop_t params{sizeof params, xplm_FlightLoop_Phase_AfterFlightModel, scripted, &script};
    XPLMFlightLoopID id = XPLMCreateFlightLoop(&params);
    script.during = [&] { XPLMDestroyFlightLoop(id); };
    XPLMScheduleFlightLoop(id, -1.0f, 1);
    host.runFrames(5);
    EXPECT_THAT(script.cycles, ElementsAre(1));
}

// The check runs after scripted() has pushed the cycle, so size 2 means frame 2. Because self is
// unregistered and registered anew, its -1 return from frame 2 does not apply. The new 1 s
// registration runs at 1.2 s (cycle 12), then every frame through 13. Other runs in frames 3 to
// 13, which is 11 calls.
TEST_F(FlightLoopTest, ALoopCanReRegisterItselfAndRegisterOthersFromInsideItsCallback) {
    Script other{{-1.0f}};
    Script self{{-1.0f}};
    self.during = [&] {
        if (self.cycles.size() != 2) return;
        // Once, in frame 2: start another loop and restart this one at 1 s.
        XPLMRegisterFlightLoopCallback(scripted, -1.0f, &other);
        XPLMUnregisterFlightLoopCallback(scripted, &self);
        XPLMRegisterFlightLoopCallback(scripted, 1.0f, &self);
    };
    XPLMRegisterFlightLoopCallback(scripted, -1.0f, &self);
    host.runFrames(13);
    EXPECT_THAT(self.cycles, ElementsAre(1, 2, 12, 13));
    // A loop registered during a frame first runs in the next one.
    EXPECT_EQ(other.cycles.front(), 3);
    EXPECT_EQ(other.cycles.size(), 11u);
}

// The 5 s reschedule made inside the call is replaced by the -2 the call returns, giving frames 1,
// 3 and 5.
TEST_F(FlightLoopTest, ACallbacksResultOverridesARescheduleMadeInsideIt) {
    Script script{{-2.0f}};
    script.during = [&] { XPLMSetFlightLoopCallbackInterval(scripted, 5.0f, 1, &script); };
    XPLMRegisterFlightLoopCallback(scripted, -1.0f, &script);
    host.runFrames(5);
    EXPECT_THAT(script.cycles, ElementsAre(1, 3, 5));
}

// The legacy loop is registered first but still runs after the frame hook; before-phase loops run
// before the hook, and once the hook is removed its slot is simply absent.
TEST_F(FlightLoopTest, LoopsBeforeTheFlightModelRunBeforeTheFrameHooksAndLoopsAfterItAfter) {
    std::vector<std::string> order;
    Script before{{-1.0f}}, after{{-1.0f}}, legacy{{-1.0f}};
    before.during = [&] { order.push_back("before"); };
    after.during = [&] { order.push_back("after"); };
    legacy.during = [&] { order.push_back("legacy"); };
    XPLMRegisterFlightLoopCallback(scripted, -1.0f, &legacy);
    XPLMCreateFlightLoop_t p1{sizeof p1, xplm_FlightLoop_Phase_AfterFlightModel, scripted, &after};
    XPLMCreateFlightLoop_t p2{sizeof p2, xplm_FlightLoop_Phase_BeforeFlightModel, scripted, &before};
    XPLMScheduleFlightLoop(XPLMCreateFlightLoop(&p1), -1.0f, 1);
    XPLMScheduleFlightLoop(XPLMCreateFlightLoop(&p2), -1.0f, 1);
    const int hook = host.addFrameHook([&] { order.push_back("hook"); });
    host.runFrames(1);
    EXPECT_THAT(order, ElementsAre("before", "hook", "legacy", "after"));
    host.removeFrameHook(hook);
    order.clear();
    host.runFrames(1);
    EXPECT_THAT(order, ElementsAre("before", "legacy", "after"));
}

// The throw comes before next(), so no interval is returned; the host records one fault naming the
// flight loop and the message, and frames 2 and 3 skip the loop.
TEST_F(FlightLoopTest, ALoopThatThrowsIsAFaultAndIsNotCalledAgain) {
    Script script{{-1.0f}};
    script.during = [] { throw std::runtime_error("bad frame"); };
    XPLMRegisterFlightLoopCallback(scripted, -1.0f, &script);
    host.runFrames(3);
    EXPECT_THAT(script.cycles, ElementsAre(1));
    ASSERT_EQ(host.faults().size(), 1u);
    EXPECT_NE(host.faults()[0].find("flight loop of plug-in"), std::string::npos);
    EXPECT_NE(host.faults()[0].find("threw: bad frame"), std::string::npos);
}

// After 2.0 s at 0.1 s, the cycle is 20. resetFlightTime zeroes only flight time, so after one
// more second flight time is 1.0 and running time 3.0. With 0.3 s frames, runFor(1.0) runs four
// whole frames (1.2 s), so 3.0 + 1.2 = 4.2. A zero frame length throws invalid_argument.
TEST_F(FlightLoopTest, TimeDatarefsFollowTheSimulatedClock) {
    host.setUtcStart(1717243200000000 + 3600000000LL);  // 13:00:00Z
    host.runFor(2.0);
    EXPECT_EQ(host.cycleNumber(), 20);
    EXPECT_DOUBLE_EQ(host.elapsedSeconds(), 2.0);
    EXPECT_FLOAT_EQ(XPLMGetElapsedTime(), 2.0f);
    EXPECT_EQ(XPLMGetCycleNumber(), 20);
    EXPECT_FLOAT_EQ(host.get("sim/time/total_running_time_sec"), 2.0);
    EXPECT_FLOAT_EQ(host.get("sim/time/total_flight_time_sec"), 2.0);
    EXPECT_FLOAT_EQ(host.get("sim/time/zulu_time_sec"), 13 * 3600 + 2.0);
    EXPECT_FLOAT_EQ(host.get("sim/operation/misc/frame_rate_period"), 0.1);

    host.resetFlightTime();
    host.runFor(1.0);
    EXPECT_FLOAT_EQ(host.get("sim/time/total_flight_time_sec"), 1.0);
    EXPECT_FLOAT_EQ(host.get("sim/time/total_running_time_sec"), 3.0);

    host.setFrameDuration(0.3);
    host.runFor(1.0);  // whole frames: 1.2 s
    EXPECT_NEAR(host.elapsedSeconds(), 4.2, 1e-9);
    EXPECT_THROW(host.setFrameDuration(0), std::invalid_argument);
}

// The clock that never goes back follows simulated time whatever UTC start
// a test sets, also one set back.
TEST_F(FlightLoopTest, TheSteadyClockFollowsSimulatedTimeWhateverUtcDoes) {
    // Moving the UTC start back lowers the UTC clock while the steady clock stays at 2 s of
    // simulated time, 2,000,000 µs, and then gains exactly 1,000,000 µs over one more second.
    host.runFor(2.0);
    const std::int64_t utcBefore = SimHostUtcMicroseconds();
    host.setUtcStart(1717243200000000 - 3600000000LL);  // an hour earlier
    EXPECT_LT(SimHostUtcMicroseconds(), utcBefore);
    EXPECT_EQ(SimHostSteadyMicroseconds(), 2000000);
    host.runFor(1.0);
    EXPECT_EQ(SimHostSteadyMicroseconds(), 3000000);
}

// Starting at 0.5 s: a falls due at 0.8 s and its 1.0 s return puts the next call at 1.8 s, past
// the 1.5 s end, so one call. b starts at 0.7 s and then runs every frame to 1.5 s, which is 9
// calls. never, at 10 s, is not called.
TEST_F(FlightLoopTest, TheLoopViewShowsRegistrationFirstCallCallsAndRemovalOrder) {
    Script a({1.0f}), b({-1.0f}), never({1.0f});
    host.runFor(0.5);
    XPLMRegisterFlightLoopCallback(scripted, 0.3f, &a);
    XPLMCreateFlightLoop_t params{sizeof(XPLMCreateFlightLoop_t), xplm_FlightLoop_Phase_AfterFlightModel,
                                  scripted, &b};
    XPLMFlightLoopID created = XPLMCreateFlightLoop(&params);
    XPLMScheduleFlightLoop(created, 0.2f, 1);
    XPLMRegisterFlightLoopCallback(scripted, 10.0f, &never);
    host.runFor(1.0);
    XPLMDestroyFlightLoop(created);
    XPLMUnregisterFlightLoopCallback(scripted, &a);

    // Entries appear in registration order and include removed loops; removalOrder counts removals
    // from 0 (b destroyed first, then a), with -1 for a loop still live.
    const auto loops = host.flightLoops();
    ASSERT_EQ(loops.size(), 3u);
    EXPECT_EQ(loops[0].refcon, &a);
    EXPECT_TRUE(loops[0].legacy);
    EXPECT_NEAR(loops[0].registeredAt, 0.5, 1e-9);
    EXPECT_NEAR(loops[0].firstCallAt.value_or(-1), 0.8, 1e-9);
    EXPECT_EQ(loops[0].calls, 1);  // 0.8 s; next at 1.8 s
    EXPECT_EQ(loops[0].removalOrder, 1);
    EXPECT_FALSE(loops[0].live);
    EXPECT_EQ(loops[1].refcon, &b);
    EXPECT_FALSE(loops[1].legacy);
    EXPECT_NEAR(loops[1].firstCallAt.value_or(-1), 0.7, 1e-9);
    EXPECT_EQ(loops[1].calls, 9);  // 0.7 s to 1.5 s, every frame
    EXPECT_EQ(loops[1].removalOrder, 0);
    EXPECT_EQ(loops[2].callback, &scripted);
    EXPECT_TRUE(loops[2].live);
    EXPECT_FALSE(loops[2].firstCallAt.has_value());
    EXPECT_EQ(loops[2].calls, 0);
    EXPECT_EQ(loops[2].removalOrder, -1);

    host.reset();
    EXPECT_TRUE(host.flightLoops().empty());
}

}  // namespace
