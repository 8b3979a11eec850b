#include "ui/WelcomeWindow.h"

#include "core/Log.h"

WelcomeWindow* WelcomeWindow::Instance() {
    static WelcomeWindow window(WndMode::Centered);
    return &window;
}

WelcomeWindow::WelcomeWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 600, 600, 0}) {
    SetWindowTitle("Welcome to Glideward");
    SetWindowResizingLimits(600, 10, 1000, 2000);
}

bool WelcomeWindow::show(bool firstUseFlag, bool newAircraftFlag) {
    Log(DEBUG, "Show welcome window(%d,%d)", firstUseFlag ? 1 : 0, newAircraftFlag ? 1 : 0);
    if (!GetVisible()) {
        firstUse = firstUseFlag;
        newAircraft = newAircraftFlag;
    } else {
        firstUse = firstUse || firstUseFlag;
        newAircraft = newAircraft || newAircraftFlag;
    }
    if (!firstUseFlag && !newAircraftFlag) return false;
    SetVisible(true);
    return true;
}
