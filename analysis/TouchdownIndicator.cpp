/*
 * Drives the touchdown indicator from a flight-loop callback. start builds the dataref readers and
 * registers the loop, and the callback runs the instance passed as refcon and asks to be called
 * again every frame. Each run skips replays and does nothing while the indicator is disabled and
 * its window hidden. Otherwise it hands one frame's simulator values to the records, drops at most
 * one expired record, and then decides whether the window shows or hides. The records live in the
 * singleton and outlive stop and start.
 */
#include "analysis/TouchdownIndicator.h"

#include "XPLMProcessing.h"
#include "analysis/Phase.h"
#include "core/DataRefAccess.h"
#include "core/FlightLoopInterval.h"
#include "core/GeneralConfig.h"
#include "core/Guard.h"
#include "ui/ReportWindow.h"
#include "ui/TouchdownIndicatorWindow.h"

namespace {
// Seconds until the loop's first call, given when it is registered.
constexpr float kFirstIndicatorCall = 10.0f;
}  // namespace

// The simulator's values the indicator reads. Looked up at every start, on the
// simulator thread and after the plug-in published its own datarefs.
struct TouchdownIndicator::Readers {
    DataRefAccess<float> runningTime{"sim/time/total_running_time_sec"};
    DataRefAccess<float> flightTime{"sim/time/total_flight_time_sec"};
    DataRefAccess<float> gLoad{"sim/flightmodel2/misc/gforce_normal"};
    DataRefAccess<float> verticalSpeed{"kelvo/glideward/position/vertical_speed_agl_fpm"};
    DataRefAccess<float> heightAgl{"kelvo/glideward/position/altitude_agl_ft"};
    DataRefAccess<int> inReplay{"sim/time/is_in_replay"};
    DataRefAccess<int> onGround{"sim/flightmodel/failures/onground_any"};
};

TouchdownIndicator* TouchdownIndicator::Instance() {
    static TouchdownIndicator instance;
    return &instance;
}

TouchdownIndicator::TouchdownIndicator() = default;
TouchdownIndicator::~TouchdownIndicator() = default;

void TouchdownIndicator::start() {
    // Replacing the readers at each start repeats the lookups and drops the earlier set; the
    // records are left as they were.
    readers = std::make_unique<Readers>();
    // A repeated start removes the earlier registration before adding the new one.
    if (registered) XPLMUnregisterFlightLoopCallback(&TouchdownIndicator::touchdownIndicatorCallback, this);
    XPLMRegisterFlightLoopCallback(&TouchdownIndicator::touchdownIndicatorCallback, kFirstIndicatorCall, this);
    registered = true;
}

void TouchdownIndicator::stop() {
    if (registered) XPLMUnregisterFlightLoopCallback(&TouchdownIndicator::touchdownIndicatorCallback, this);
    registered = false;
}

float TouchdownIndicator::touchdownIndicatorCallback(float, float, int, void* refcon) {
    gw::guarded(__PRETTY_FUNCTION__, [refcon] { static_cast<TouchdownIndicator*>(refcon)->run(); });
    return gw::kEveryFrame;
}

void TouchdownIndicator::run() {
    // Replayed frames are never measured as contacts.
    if (readers->inReplay == 1) return;
    // With the indicator switched off, measuring still goes on while the window is visible, so it
    // keeps showing live records.
    if (!GeneralConfig::Instance()->touchdownIndicatorEnabled &&
        !TouchdownIndicatorWindow::Instance()->GetVisible())
        return;
    // Measuring comes before expiring, so the window decision sees this frame's list.
    checkTouchdown();
    removeOldTouchdowns();
    checkWindow();
}

void TouchdownIndicator::checkTouchdown() {
    ContactReading r;
    r.runningTime = readers->runningTime;
    r.flightTime = readers->flightTime;
    r.onGround = readers->onGround;
    r.gLoad = readers->gLoad;
    r.verticalSpeedFpm = readers->verticalSpeed;
    records.checkTouchdown(r);
}

void TouchdownIndicator::removeOldTouchdowns() { records.removeOldTouchdowns(readers->runningTime); }

void TouchdownIndicator::checkWindow() {
    TouchdownIndicatorWindow* window = TouchdownIndicatorWindow::Instance();
    const bool listed = !records.touchdowns().empty();
    // An automatically shown window stays up while records remain; once they expire, or the phase
    // ends, the indicator is switched off or the report window shows, the else branch hides it
    // unless the pilot opened it.
    if (Phase::Instance()->get() == ROLLOUT && GeneralConfig::Instance()->touchdownIndicatorEnabled &&
        !ReportWindow::Instance()->GetVisible() && (listed || !window->GetVisible())) {
        if (listed && !window->GetVisible()) window->show(false);
    } else if (window->GetVisible() && !window->openedByHand) {
        window->hide();
    }
}
