#include "ui/DetailedReportWindow.h"

#include <chrono>

#include "core/GeneralConfig.h"
#include "ui/WindowInstances.h"

DetailedReportWindow* DetailedReportWindow::Instance() { return WindowInstance<DetailedReportWindow>::get(WndMode::Centered); }

DetailedReportWindow::DetailedReportWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 300, 600, 0}) {
    SetWindowTitle("Glideward: Detailed report");
    SetWindowResizingLimits(300, 400, 800, 2000);
}

void DetailedReportWindow::showLastPage(int seconds) {
    if (!GetVisible()) {
        // Near the top right corner of the screen.
        placeSavedOrDefault(GeneralConfig::Instance()->detailedReportPos, [](const ScreenBounds& s) {
            return WndRect{s.right - 400, s.top - 100, s.right - 50, s.top - 900};
        });
    }
    hideTime = gw::utcNow() + std::chrono::seconds(seconds);
    SetVisible(true);
}
