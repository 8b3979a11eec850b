// Showing the newest report automatically, at the moment the report settings
// name: at once, once the runway is vacated, or at the gate.
#include <cmath>
#include <mutex>

#include "analysis/Phase.h"
#include "analysis/Recorder.h"
#include "core/GeneralConfig.h"
#include "navdata/EarthNav.h"
#include "ui/DetailedReportWindow.h"
#include "ui/ReportWindow.h"

namespace {
// The settings' report show modes.
enum ShowMode { kNever = 0, kBelowTaxiSpeed = 1, kRunwayVacated = 2, kAtGate = 3 };
// Beyond the runway's width, how far from its centre line the runway counts as vacated.
constexpr float kVacatedMarginM = 30.0f;
}  // namespace

void Recorder::showPendingReport() {
    bool show = false;
    {
        std::lock_guard<std::mutex> guard(reportsLock);
        if (!lastRunway) return;
        switch (GeneralConfig::Instance()->reportShowMode) {
            case kNever: lastRunway.reset(); break;
            case kBelowTaxiSpeed: show = true; break;
            case kRunwayVacated: {
                const RunwayPosition position = EarthNav::Instance()->getRunway(liveSnapshot, *lastRunway);
                // Whole metres: an offset of 75.9 m counts as 75.
                show = std::fabs(std::trunc(position.centerline)) > lastRunway->width + kVacatedMarginM;
                break;
            }
            case kAtGate: show = Phase::Instance()->get() == GATE; break;
            default: break;  // not a mode: the report stays pending
        }
        if (show) lastRunway.reset();
    }
    // Windows are never shown while the recorder holds its lock.
    if (show) showLastWindow();
}

void showLastWindow() {
    const GeneralConfig* settings = GeneralConfig::Instance();
    if (settings->shortReportEnabled)
        ReportWindow::Instance()->show(settings->reportHideTime);
    else
        DetailedReportWindow::Instance()->showLastPage(settings->reportHideTime);
}
