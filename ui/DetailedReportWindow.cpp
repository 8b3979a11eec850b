#include "ui/DetailedReportWindow.h"

#include <chrono>

#include "core/GeneralConfig.h"
#include "ui/WindowInstances.h"
#include "ui/WindowPlacement.h"

DetailedReportWindow* DetailedReportWindow::Instance() { return WindowInstance<DetailedReportWindow>::get(WndMode::Centered); }

DetailedReportWindow::DetailedReportWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 300, 600, 0}) {
    SetWindowTitle("Glideward: Detailed report");
    SetWindowResizingLimits(300, 400, 800, 2000);
}

void DetailedReportWindow::showLastPage(int seconds) {
    if (!GetVisible()) {
        if (const auto& saved = GeneralConfig::Instance()->detailedReportPos) {
            SetWindowGeometry(saved->left, saved->top, saved->right, saved->bottom);
        } else {
            const ScreenBounds s = screenBounds();
            SetWindowGeometry(s.right - 400, s.top - 100, s.right - 50, s.top - 900);
        }
    }
    hideTime = gw::utcNow() + std::chrono::seconds(seconds);
    SetVisible(true);
}
