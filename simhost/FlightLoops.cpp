// Flight loops on the simulated clock. An interval > 0 is seconds, < 0 is
// frames, 0 is "not again until rescheduled"; a callback's result schedules its
// next call from the time of this one. Loops may be registered, rescheduled and
// removed from inside any callback, their own included: a frame walks a list of
// handles taken when the phase starts, so a loop added during a frame first
// runs in a later one and a removed loop is never called again.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "XPLMProcessing.h"
#include "simhost/Context.h"
#include "simhost/Host.h"
#include "simhost/Handles.h"
#include "simhost/Modules.h"

namespace simhost::detail {
namespace {

// One record per registered loop, whether registered by callback or created by handle. Removing a
// loop clears live instead of erasing the record, so Host::flightLoops still reports it and a
// stale handle finds a dead loop.
struct Loop {
    XPLMPluginID owner = XPLM_NO_PLUGIN_ID;
    XPLMFlightLoop_f callback = nullptr;
    void* refcon = nullptr;
    XPLMFlightLoopPhaseType phase = xplm_FlightLoop_Phase_AfterFlightModel;
    // Legacy loops are looked up by their callback and refcon pair, not by handle, and findLive
    // refuses them.
    bool legacy = false;  // registered with XPLMRegisterFlightLoopCallback
    bool live = true;
    // Unless scheduled is set, due() is false whatever the due fields hold. byFrames picks whether
    // dueCycle or dueTime is compared.
    bool scheduled = false;
    bool byFrames = false;
    std::int64_t dueTime = 0;
    int dueCycle = 0;
    // This is the base for an interval that is not relative to now, and for the sinceLastCall
    // argument.
    std::int64_t lastCallTime = 0;  // or the time of registration
    int lastCallCycle = 0;
    // What a test reads back (Host::flightLoops).
    std::int64_t registeredAt = 0;
    // Stays -1 until the first call, and Host::flightLoops then leaves the view's firstCallAt
    // unset.
    std::int64_t firstCallAt = -1;
    int calls = 0;
    double callSeconds = 0;  // real time spent in the callback, all calls
    // -1 while live; after that, the 0-based position among removals since the last reset.
    int removalOrder = -1;
};

struct FlightLoops {
    HandleTable<Loop> loops;
    int removed = 0;  // loops removed since reset
};

// The state is heap-allocated and never freed, so it is still there during static destruction.
FlightLoops& state() {
    static FlightLoops* instance = new FlightLoops;
    return *instance;
}

// Examples: an interval of 0.5 relative to now at 2,000,000 µs gives a dueTime of 2,500,000. An
// interval of -3 gives cycle()+3. NaN acts like 0.
void schedule(Loop& loop, float interval, bool relativeToNow) {
    if (interval == 0.0f || std::isnan(interval)) {
        loop.scheduled = false;
        return;
    }
    loop.scheduled = true;
    if (interval > 0.0f) {
        loop.byFrames = false;
        const std::int64_t base = relativeToNow ? nowMicroseconds() : loop.lastCallTime;
        loop.dueTime = base + static_cast<std::int64_t>(std::llround(static_cast<double>(interval) * 1e6));
    } else {
        loop.byFrames = true;
        // -0.2 rounds to 0 frames, and the max turns that into 1, so the loop runs on the next
        // cycle.
        const int frames = std::max(1, static_cast<int>(std::lround(-interval)));
        loop.dueCycle = (relativeToNow ? cycle() : loop.lastCallCycle) + frames;
    }
}

// Returns the oldest live match. Registering the same pair twice makes two loops, and each
// unregister removes one of them, oldest first.
Loop* findLegacy(XPLMFlightLoop_f callback, void* refcon) {
    for (void* handle : state().loops.handles()) {
        Loop* loop = state().loops.find(handle);
        if (loop->live && loop->legacy && loop->callback == callback && loop->refcon == refcon) return loop;
    }
    return nullptr;
}

// Idempotent: only the first removal takes a removalOrder number.
void remove(Loop& loop) {
    if (!loop.live) return;
    loop.live = false;
    loop.removalOrder = state().removed++;
}

Loop* findLive(XPLMFlightLoopID id) {
    Loop* loop = state().loops.find(id);
    return loop && loop->live && !loop->legacy ? loop : nullptr;
}

// Setting lastCallTime and lastCallCycle to the registration moment makes the first sinceLastCall,
// and a non-relative schedule, measure from registration.
XPLMFlightLoopID addLoop(Loop loop) {
    loop.owner = currentPlugin();
    loop.lastCallTime = nowMicroseconds();
    loop.lastCallCycle = cycle();
    loop.registeredAt = loop.lastCallTime;
    return state().loops.add(std::make_unique<Loop>(loop));
}

// The >= comparison means a loop runs on the first check at or after its due point; it does not
// wait for an exact match.
bool due(const Loop& loop) {
    if (!loop.live || !loop.scheduled) return false;
    return loop.byFrames ? cycle() >= loop.dueCycle : nowMicroseconds() >= loop.dueTime;
}

}  // namespace

// Records are destroyed here. Handle numbers are never reused, so an old ID finds nothing
// afterwards.
void resetFlightLoops() {
    state().loops.clear();
    state().removed = 0;
}

// now is read once, so every loop run in this phase sees the same time.
void runFlightLoops(XPLMFlightLoopPhaseType phase) {
    FlightLoops& s = state();
    const std::int64_t now = nowMicroseconds();
    const float sinceLastFlightLoop = static_cast<float>(frameMicroseconds() / 1e6);
    // find can return null if a callback earlier in this walk cleared the table.
    for (void* handle : s.loops.handles()) {
        Loop* loop = s.loops.find(handle);
        if (!loop || loop->phase != phase || !due(*loop)) continue;
        // Example: with lastCallTime 1,000,000 and now 1,250,000, the callback receives 0.25.
        const float sinceLastCall = static_cast<float>((now - loop->lastCallTime) / 1e6);
        // These are updated before the call, so a non-relative reschedule made inside the callback
        // counts from this call.
        loop->lastCallTime = now;
        loop->lastCallCycle = cycle();
        if (loop->calls++ == 0) loop->firstCallAt = now;
        auto callback = loop->callback;
        void* refcon = loop->refcon;
        const int counter = cycle();
        // A loop whose callback throws is recorded and not called again.
        const auto started = std::chrono::steady_clock::now();
        // The 0.0f fallback is what stops a throwing callback from running again, because schedule
        // reads 0 as unscheduled.
        const float next = callPlugin(loop->owner, "flight loop", 0.0f, [&] {
            return callback(sinceLastCall, sinceLastFlightLoop, counter, refcon);
        });
        // This measures wall-clock time, not the simulated clock.
        loop->callSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The result decides, even over a reschedule made inside the callback,
        // unless the callback removed its own loop.
        if (loop->live) schedule(*loop, next, true);
    }
}

// Counts only live loops, both legacy and created.
int countFlightLoopsOf(XPLMPluginID owner) {
    int count = 0;
    state().loops.forEach([&](void*, const Loop& loop) {
        if (loop.live && loop.owner == owner) ++count;
    });
    return count;
}

// Removes every loop of the owner, numbering the removals in creation order.
void dropFlightLoopsOf(XPLMPluginID owner) {
    state().loops.forEach([&](void*, Loop& loop) {
        if (loop.owner == owner) remove(loop);
    });
}

}  // namespace simhost::detail

// Includes dead loops, in creation order. Times go from µs to seconds, so 1,500,000 becomes 1.5.
std::vector<simhost::FlightLoopView> simhost::Host::flightLoops() const {
    std::vector<FlightLoopView> result;
    detail::state().loops.forEach([&](void*, const detail::Loop& loop) {
        FlightLoopView v;
        v.owner = loop.owner;
        v.callback = loop.callback;
        v.refcon = loop.refcon;
        v.legacy = loop.legacy;
        v.live = loop.live;
        v.registeredAt = static_cast<double>(loop.registeredAt) / 1e6;
        if (loop.firstCallAt >= 0) v.firstCallAt = static_cast<double>(loop.firstCallAt) / 1e6;
        v.calls = loop.calls;
        v.callSeconds = loop.callSeconds;
        v.removalOrder = loop.removalOrder;
        result.push_back(v);
    });
    return result;
}

using simhost::detail::Loop;

// A null callback is ignored. Every call adds a new after-flight-model loop, even for a pair that
// is already registered.
XPLM_API void XPLMRegisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, float inInterval, void* inRefcon) {
    SIMHOST_SDK_ENTRY();
    if (!inFlightLoop) return;
    Loop loop;
    loop.callback = inFlightLoop;
    loop.refcon = inRefcon;
    loop.legacy = true;
    // addLoop stores a copy of the record, so schedule has to work on the stored loop that is
    // found by its handle.
    Loop* added = simhost::detail::state().loops.find(simhost::detail::addLoop(loop));
    simhost::detail::schedule(*added, inInterval, true);
}

XPLM_API void XPLMUnregisterFlightLoopCallback(XPLMFlightLoop_f inFlightLoop, void* inRefcon) {
    SIMHOST_SDK_ENTRY();
    if (Loop* loop = simhost::detail::findLegacy(inFlightLoop, inRefcon)) simhost::detail::remove(*loop);
}

// A pair that is not registered is ignored.
XPLM_API void XPLMSetFlightLoopCallbackInterval(XPLMFlightLoop_f inFlightLoop, float inInterval,
                                                int inRelativeToNow, void* inRefcon) {
    SIMHOST_SDK_ENTRY();
    if (Loop* loop = simhost::detail::findLegacy(inFlightLoop, inRefcon))
        simhost::detail::schedule(*loop, inInterval, inRelativeToNow != 0);
}

XPLM_API XPLMFlightLoopID XPLMCreateFlightLoop(XPLMCreateFlightLoop_t* inParams) {
    SIMHOST_SDK_ENTRY(nullptr);
    if (!inParams || !inParams->callbackFunc) return nullptr;
    Loop loop;
    loop.callback = inParams->callbackFunc;
    loop.refcon = inParams->refcon;
    // Any phase value other than BeforeFlightModel becomes AfterFlightModel.
    loop.phase = inParams->phase == xplm_FlightLoop_Phase_BeforeFlightModel
                     ? xplm_FlightLoop_Phase_BeforeFlightModel
                     : xplm_FlightLoop_Phase_AfterFlightModel;
    return simhost::detail::addLoop(loop);  // created unscheduled
}

XPLM_API void XPLMDestroyFlightLoop(XPLMFlightLoopID inFlightLoopID) {
    SIMHOST_SDK_ENTRY();
    // Unknown, dead and legacy loops are ignored, so destroying a loop twice does nothing.
    if (Loop* loop = simhost::detail::findLive(inFlightLoopID)) simhost::detail::remove(*loop);
}

XPLM_API void XPLMScheduleFlightLoop(XPLMFlightLoopID inFlightLoopID, float inInterval, int inRelativeToNow) {
    SIMHOST_SDK_ENTRY();
    // A destroyed or unknown ID is ignored.
    if (Loop* loop = simhost::detail::findLive(inFlightLoopID))
        simhost::detail::schedule(*loop, inInterval, inRelativeToNow != 0);
}
