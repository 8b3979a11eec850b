#include "ui/PreferencesWindow.h"

#include <mutex>

#include "ui/WindowInstances.h"
#include "ui/WindowPlacement.h"

PreferencesWindow* PreferencesWindow::Instance() { return WindowInstance<PreferencesWindow>::get(WndMode::Centered); }

PreferencesWindow::PreferencesWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 150, 800, 0}) {
    SetWindowTitle("Glideward: Settings");
    SetWindowResizingLimits(300, 400, 800, 1500);
    const ScreenBounds s = screenBounds();
    const int c = screenCentre(s);
    SetWindowGeometry(c - 300, s.top - 150, c + 300, s.top - 900);
}

void PreferencesWindow::show(bool visible) {
    SetVisible(visible);
    if (!visible) return;
    updateACContent();
    updateGCContent();
}

void PreferencesWindow::updateACContent() {
    // Reading the file changes the process-wide profile, and the copy reads the
    // conditions' evaluation state that the monitor's worker writes: both
    // under the profile lock. Callers must not hold it (it is no recursive lock).
    AircraftConfig* profile = AircraftConfig::Instance();
    std::lock_guard<std::mutex> lock(profileMutex());
    profile->load();
    aircraftCopy = *profile;
}

void PreferencesWindow::updateGCContent() {
    GeneralConfig* settings = GeneralConfig::Instance();
    settings->load();
    generalCopy = *settings;
    onlineModeEdit = settings->get_onlineMode();
    vaRepositoryEdit = settings->get_va_github();
}
