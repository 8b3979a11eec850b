#include "analysis/Recorder.h"

#include <optional>
#include <string>
#include <vector>

#include "XPLMProcessing.h"
#include "analysis/Phase.h"
#include "analysis/Tape.h"
#include "core/FlightLoopInterval.h"
#include "core/EveryFrameGuard.h"
#include "core/Log.h"
#include "core/RepeatableLine.h"
#include "core/SimulatorThread.h"
#include "navdata/EarthNav.h"
#include "rules/AircraftConfig.h"
#include "ui/PreferencesWindow.h"

namespace {
// A profile read on a worker (a report's copy, a download) comes here each time.
gw::RepeatableLine offThreadInitLines{10, gw::RepeatableLine::kMinute, DEBUG, "Live snapshot not re-initialised off the simulator thread"};
constexpr float kFirstRecorderCall = 3.0f;
constexpr float kDuringReplay = 0.1f;
constexpr float kWhileDisabled = 1.0f;
// The recorder's failures are FATAL; one without text still takes the
// interval by height.
constexpr gw::FailureLine kLoopFailure{FATAL, "Exception in(%s) = %s", "Unknown error in Recorder"};

// The new names of the process-wide profile's replacements, in profile order.
// On the main thread, possibly inside the profile reader, which may hold the
// profile lock already.
std::vector<std::string> replacementNames() {
    std::vector<std::string> names;
    for (const auto& pair : AircraftConfig::Instance()->replaceDref) names.push_back(pair.second);
    return names;
}
}  // namespace

Recorder* Recorder::Instance() {
    static Recorder instance;
    return &instance;
}

void Recorder::init() {
    // Every profile reading lands here, also a worker's (a report's copy of a
    // profile): the live snapshot and the process-wide profile belong to the
    // simulator thread, and a worker could only empty the snapshot and fail.
    if (!gw::onSimulatorThread()) {
        if (offThreadInitLines.allow()) Log(DEBUG, "Live snapshot not re-initialised off the simulator thread");
        return;
    }
    try {
        liveSnapshot.init(replacementNames());
    } catch (const AdditionalDatarefNotFoundException&) {
        // A name the simulator does not publish (yet) is left out, its line
        // logged once by the snapshot, and the recorder records with the
        // others: reads through the replacements take the simulator's own
        // meanwhile, and the main loop's check takes the name once published.
    }
}

void Recorder::takePublishedDatarefs() { liveSnapshot.takePublished(); }

void Recorder::refreshWhileStopped() {
    if (registered) return;  // the loop refreshes it
    stoppedRefreshGuard.guard(__PRETTY_FUNCTION__, [this] { liveSnapshot.update(); }, kLoopFailure);
}

void Recorder::start() {
    // Never registered twice, whatever the caller did before.
    if (registered) XPLMUnregisterFlightLoopCallback(&Recorder::flightLoopCallback, this);
    XPLMRegisterFlightLoopCallback(&Recorder::flightLoopCallback, kFirstRecorderCall, this);
    registered = true;
    tapes.push_back(std::make_shared<Tape>());
    // A failure that goes on through a stop and start is logged again.
    for (gw::EveryFrameGuard* step : loopSteps()) step->restart();
    stoppedRefreshGuard.restart();
}

void Recorder::setAircraftEnabled(bool enabled) {
    if (enabled) {
        init();
        start();
        Phase::Instance()->setDisabled(false);
        Log(DEBUG, "setAircraftEnable(true)");
    } else {
        stop();
        Phase::Instance()->setDisabled(true);
        Log(INFO,
            "Glideaward is disabled for this aircraft (%s).\nGo to "
            "Plugins->Glideward->Settings->Aircraft to enable this aircraft",
            AircraftConfig::Instance()->getICAO().c_str());
    }
    // The settings window shows the profile as its file now holds it.
    PreferencesWindow::Instance()->updateACContent();
}

void Recorder::stop() {
    if (registered) XPLMUnregisterFlightLoopCallback(&Recorder::flightLoopCallback, this);
    registered = false;
    // What the steps counted and did not log yet is said now, not after the
    // next start.
    for (gw::EveryFrameGuard* step : loopSteps()) step->stop();
    stoppedRefreshGuard.restart();
    // A tape being analysed stays with its analysis until that ends.
    tapes.clear();
    joinEndedAnalyses();
}

void Recorder::onRecordingEnd() {
    if (!tapes.empty()) tapes.back()->finish();
    const std::string line = "Recording finished. Total: " + std::to_string(tapes.size());
    Log(DEBUG, "%s", line.c_str());
}

void Recorder::record() {
    if (tapes.empty() || tapes.back()->isLocked()) {
        tapes.push_back(std::make_shared<Tape>());
        Log(DEBUG, "Starting new Recording.");
    }
    tapes.back()->add(liveSnapshot);
}

float Recorder::flightLoopCallback(float, float, int, void* refcon) {
    const char* const signature = __PRETTY_FUNCTION__;
    auto* recorder = static_cast<Recorder*>(refcon);
    std::optional<float> early;  // an interval that ends the call before the height is read
    const gw::Outcome cycle = recorder->cycleGuard.guard(signature, [&] {
        if (!AircraftConfig::Instance()->enabled) {
            recorder->setAircraftEnabled(false);
            early = kWhileDisabled;
            return;
        }
        recorder->liveSnapshot.update();
        recorder->runwayGuard.guard(signature, [] { EarthNav::Instance()->updateOnRunway(); }, kLoopFailure);
        recorder->approachGuard.guard(signature, [] { EarthNav::Instance()->updateOnApproach(); }, kLoopFailure);
        if (recorder->liveSnapshot.getAdditional("sim/time/is_in_replay", false).val() == 1) {
            early = kDuringReplay;
            return;
        }
        Phase::Instance()->update();
        const PhaseEnum phase = Phase::Instance()->get();
        if (phase == FLIGHT || phase == ROLLOUT) recorder->record();
        recorder->showPendingReport();
    }, kLoopFailure);
    if (cycle == gw::Outcome::Exception) return gw::kEveryFrame;
    if (early) return *early;
    float interval = gw::kEveryFrame;
    recorder->intervalGuard.guard(signature, [&] {
        interval = recorder->nextCallbackReturn = recorder->intervalByHeight();
    }, kLoopFailure);
    return interval;
}

float Recorder::intervalByHeight() {
    const double heightAgl = liveSnapshot.getAdditional("sim/flightmodel/position/y_agl", false).val();
    if (heightAgl < 20) return gw::kEveryFrame;
    if (heightAgl < 1000) return 0.2f;
    return 5.0f;
}
