#include "ui/ReportWindow.h"

#include <chrono>
#include <climits>

#include "core/GeneralConfig.h"
#include "ui/WindowInstances.h"

ReportWindow* ReportWindow::Instance() { return WindowInstance<ReportWindow>::get(WndMode::Centered); }

ReportWindow::ReportWindow(WndMode mode) : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: Report");
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
}

void ReportWindow::show(int seconds) {
    SetVisible(true);
    hideTime = gw::utcNow() + std::chrono::seconds(seconds);
    // Centred, 100 below the top of the screen.
    placeSavedOrDefault(GeneralConfig::Instance()->shortReportPos, [](const ScreenBounds& s) {
        const int c = screenCentre(s);
        return WndRect{c - 175, s.top - 100, c + 175, s.top - 300};
    });
}
