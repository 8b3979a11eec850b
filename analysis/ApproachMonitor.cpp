#include "analysis/ApproachMonitor.h"

#include <chrono>
#include <exception>
#include <utility>

#include "XPLMProcessing.h"
#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "core/Guard.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "rules/AircraftConfig.h"
#include "rules/Requirement.h"
#include "ui/HUDWindow.h"

namespace {
// A profile reading replaces the live snapshot's names; a pass on a copy
// taken before it is skipped, once a reading or at every pass of a
// profile read again and again.
gw::RepeatableLine passSkippedLines{10, gw::RepeatableLine::kMinute, DEBUG, "Monitor pass skipped"};
constexpr float kFirstMonitorCall = 10.0f;
constexpr float kMonitorInterval = 0.5f;
// While switched off with the window hidden, and right after hiding the
// window for a disabled profile or a replay.
constexpr float kIdleInterval = 1.0f;
// The worker looks for a trigger or a stop at least this often.
constexpr auto kPoll = std::chrono::milliseconds(100);
// The worker waits this long between tries for the profile lock.
constexpr auto kProfileRetry = std::chrono::milliseconds(1);
constexpr auto kNeverStable = std::chrono::hours(10000);
constexpr auto kCloseAfterStable = std::chrono::seconds(3);

// Heights in feet above ground, vertical speeds in feet per minute.
constexpr double kMonitoredBelowFt = 1600;
constexpr double kDescendingFpm = -100;
constexpr double kOpenDescentFpm = -300;
constexpr double kOpenAboveFt = 100;
constexpr double kOpenBelowFt = 1500;
constexpr double kKeepAboveFt = 50;

constexpr const char* kStableLine = "----- STABLE -----";
}  // namespace

ApproachMonitor* ApproachMonitor::Instance() {
    static ApproachMonitor instance;
    return &instance;
}

ApproachMonitor::ApproachMonitor() : stableSince(gw::utcNow() + kNeverStable) {}

ApproachMonitor::~ApproachMonitor() {
    // Normally joined at stop already; no thread may outlive the plug-in.
    try {
        joinWorker();
    } catch (...) {
    }
}

void ApproachMonitor::start() {
    // The worker hands its frame colour to the window: the window is built
    // here, on the simulator thread, before any worker runs. Looked up at every
    // start: the plug-in's stop destroys the windows, a later start builds anew.
    window = HUDWindow::Instance();
    if (registered) XPLMUnregisterFlightLoopCallback(&ApproachMonitor::ApproachMonitorCallback, this);
    XPLMRegisterFlightLoopCallback(&ApproachMonitor::ApproachMonitorCallback, kFirstMonitorCall, this);
    registered = true;
}

void ApproachMonitor::stop() {
    if (registered) XPLMUnregisterFlightLoopCallback(&ApproachMonitor::ApproachMonitorCallback, this);
    registered = false;
    gw::guarded(__PRETTY_FUNCTION__, [this] { joinWorker(); });
}

std::vector<ApproachMonitorMessage> ApproachMonitor::getMonitorMessages() const {
    std::shared_lock<std::shared_mutex> guard(messagesLock);
    return messages;
}

float ApproachMonitor::ApproachMonitorCallback(float, float, int, void* refcon) {
    return gw::guardedValue(kMonitorInterval, __PRETTY_FUNCTION__,
                            [refcon] { return static_cast<ApproachMonitor*>(refcon)->run(); });
}

void ApproachMonitor::joinWorker() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopWorker = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void ApproachMonitor::manageWorker() {
    if (!worker.joinable()) {
        stopWorker = false;
        worker = std::thread(&ApproachMonitor::fillMonitorMessages, this);
        Log(DEBUG, "Starting thread: fillMonitorMessages");
    }
    if (worker.joinable() && stopRequest) {
        Log(DEBUG, "Stopping thread: fillMonitorMessages");
        stopRequest = false;
        joinWorker();
    }
}

void ApproachMonitor::triggerPass() {
    // The copy is taken here, between two refreshes of the live snapshot: the
    // worker never reads a value holder the simulator thread is refreshing.
    AllDref sample = Recorder::Instance()->liveSnapshot.workerCopy();
    {
        std::lock_guard<std::mutex> guard(lock);
        passSample.emplace(std::move(sample));
        trigger = true;
    }
    wake.notify_one();
}

float ApproachMonitor::run() {
    manageWorker();

    const bool enabled = GeneralConfig::Instance()->approachMonitorEnabled;
    if (!enabled && !window->GetVisible()) return kIdleInterval;

    AllDref& live = Recorder::Instance()->liveSnapshot;
    const double vs = live.getAdditional("sim/flightmodel/position/vh_ind_fpm", false).val();
    const double agl = live.getAdditional("kelvo/glideward/position/altitude_agl_ft", false).val();
    const bool replay = live.getAdditional("sim/time/is_in_replay", false).val() == 1;

    const bool profileEnabled = AircraftConfig::Instance()->enabled;
    if (window->GetVisible() && (!profileEnabled || replay)) {
        window->hide();
        return kIdleInterval;
    }
    // A replay shows recorded values, not the approach flown now: they
    // neither open the window nor change what the monitor keeps, so after
    // the replay it goes on from where it was.
    if (replay) return kMonitorInterval;
    if (agl < kMonitoredBelowFt && vs < kDescendingFpm) triggerPass();

    bool noLines = false;
    {
        std::shared_lock<std::shared_mutex> guard(messagesLock);
        noLines = messages.empty();
    }
    if (vs < kOpenDescentFpm && agl > kOpenAboveFt && agl < kOpenBelowFt && !noLines &&
        (enabled || window->GetVisible()))
        showHud = true;
    // A profile switched off mid-approach stops the recorder and leaves the
    // live values in the band: the window it closed stays closed.
    if (!window->GetVisible() && enabled && profileEnabled && showHud && !window->closedByUser) window->show(false);

    gw::UtcTime stable;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (agl > kMonitoredBelowFt) stableShown = false;
        stable = stableSince;
    }
    if (agl > kMonitoredBelowFt) {
        window->closedByUser = false;
        showHud = false;
    } else if (vs > kDescendingFpm || noLines || !enabled || agl < kKeepAboveFt) {
        showHud = false;
    }
    if (gw::utcNow() - stable > kCloseAfterStable) showHud = false;
    if (window->GetVisible() && !showHud && !window->openedByHand) window->hide();
    return kMonitorInterval;
}

void ApproachMonitor::fillMonitorMessages() {
    while (true) {
        std::optional<AllDref> sample;
        if (!waitForTrigger(sample)) return;
        if (sample) gw::guarded(__PRETTY_FUNCTION__, [&] { runPass(*sample); });
    }
}

bool ApproachMonitor::waitForTrigger(std::optional<AllDref>& sample) {
    std::unique_lock<std::mutex> guard(lock);
    while (!trigger) {
        if (stopWorker) return false;
        wake.wait_for(guard, kPoll);
    }
    trigger = false;
    sample = std::move(passSample);
    passSample.reset();
    return true;
}

std::unique_lock<std::mutex> ApproachMonitor::lockProfile() {
    // A pass and a change of the profile on the simulator thread exclude each
    // other; a stop never waits for a simulator thread that holds the lock.
    std::unique_lock<std::mutex> profile(profileMutex(), std::defer_lock);
    while (!profile.try_lock()) {
        if (stopWorker) break;
        std::this_thread::sleep_for(kProfileRetry);
    }
    return profile;
}

void ApproachMonitor::runPass(AllDref& sample) {
    std::unique_lock<std::mutex> profile = lockProfile();
    if (!profile.owns_lock()) return;
    // Rules adopted since the copy was taken come with names it lacks, which
    // would read as failures: the next trigger brings a copy that has them.
    if (sample.listsReplaced() != Recorder::Instance()->liveSnapshot.listsReplaced()) {
        if (passSkippedLines.allow())
            Log(DEBUG, "Monitor pass skipped: the live snapshot's names were replaced since its copy");
        return;
    }
    const gw::UtcTime now = gw::utcNow();
    MonitorPassResult pass =
        evaluateLiveGroups(AircraftConfig::Instance()->requirementGroups, sample, now, stopWorker);
    profile.unlock();
    if (pass.abandoned) return;

    const bool stable = pass.lines.empty();
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stable && !stableShown) stableSince = now;
        if (!stable) stableSince = now + kNeverStable;
        stableShown = stable;
    }
    ImVec4 frame = kMonitorGreen;
    if (stable)
        pass.lines.push_back(ApproachMonitorMessage{kMonitorGreen, -1, kStableLine});
    else if (pass.highestType > 0)
        frame = requirementTypeColor(pass.highestType);
    {
        // Readers see whole passes only: a window never finds the list empty
        // while a pass is under way.
        std::unique_lock<std::shared_mutex> guard(messagesLock);
        messages = std::move(pass.lines);
    }
    window->flash(frame);
    ++passes;
}
