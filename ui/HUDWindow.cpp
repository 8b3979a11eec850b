#include "ui/HUDWindow.h"

#include <climits>

#include "core/GeneralConfig.h"
#include "ui/WindowPlacement.h"

HUDWindow* HUDWindow::Instance() {
    static HUDWindow window(WndMode::Centered);
    return &window;
}

HUDWindow::HUDWindow(WndMode mode) : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: HUD");
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
}

void HUDWindow::show(bool byHand) {
    if (GetVisible()) return;
    SetVisible(true);
    openedByHand = byHand;
    if (const auto& saved = GeneralConfig::Instance()->approachMonitorPos) {
        SetWindowGeometry(saved->left, saved->top, saved->right, saved->bottom);
        return;
    }
    const ScreenBounds s = screenBounds();
    const int c = screenCentre(s) + 130;
    SetWindowGeometry(c - 260, s.top - 50, c, s.top - 60);
}

void HUDWindow::hide() {
    SetVisible(false);
    openedByHand = false;
}

void HUDWindow::flash(ImVec4 colour) {
    std::lock_guard<std::mutex> guard(flashLock);
    flashColour = colour;
}

ImVec4 HUDWindow::getFlashColour() const {
    std::lock_guard<std::mutex> guard(flashLock);
    return flashColour;
}
