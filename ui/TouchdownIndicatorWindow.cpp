#include "ui/TouchdownIndicatorWindow.h"

#include <climits>

#include "core/GeneralConfig.h"
#include "ui/WindowInstances.h"

TouchdownIndicatorWindow* TouchdownIndicatorWindow::Instance() { return WindowInstance<TouchdownIndicatorWindow>::get(WndMode::Centered); }

TouchdownIndicatorWindow::TouchdownIndicatorWindow(WndMode mode)
    : XPImgWindow(mode, 2, 3, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: HUD");
    SetWindowDragArea(0, 0, INT_MAX, INT_MAX);
}

void TouchdownIndicatorWindow::show(bool byHand) {
    SetVisible(true);
    openedByHand = byHand;
    // Centred, 100 below the top of the screen.
    placeSavedOrDefault(GeneralConfig::Instance()->touchdownIndicatorPos, [](const ScreenBounds& s) {
        const int c = screenCentre(s) + 125;
        return WndRect{c - 250, s.top - 100, c, s.top - 110};
    });
}

void TouchdownIndicatorWindow::hide() {
    SetVisible(false);
    openedByHand = false;
}
