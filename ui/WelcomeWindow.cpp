#include "ui/WelcomeWindow.h"

#include "core/Log.h"
#include "ui/WindowInstances.h"

namespace {
// Transparent: the simulator's window decoration is the background.
const ImVec4 kBackground(0.149f, 0.196f, 0.251f, 0.0f);
}  // namespace

WelcomeWindow* WelcomeWindow::Instance() { return WindowInstance<WelcomeWindow>::get(WndMode::Centered); }

WelcomeWindow::WelcomeWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 600, 600, 0}) {
    SetWindowTitle("Welcome to Glideward");
    SetWindowResizingLimits(600, 10, 1000, 2000);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kBackground);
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
