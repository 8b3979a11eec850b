#include "ui/PreferencesWindow.h"

#include "ui/WindowPlacement.h"

PreferencesWindow* PreferencesWindow::Instance() {
    static PreferencesWindow window(WndMode::Centered);
    return &window;
}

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
    AircraftConfig* profile = AircraftConfig::Instance();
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
