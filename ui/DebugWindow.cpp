#include "ui/DebugWindow.h"

#include "core/GeneralConfig.h"

DebugWindow::DebugWindow(WndMode mode)
    : XPImgWindow(mode, WndStyle::Decorated, WndRect{0, 445, 600, 0}) {
    SetWindowTitle("Glideward: Debug");
    SetWindowResizingLimits(600, 445, 3000, 3000);
    displayLevel = GeneralConfig::Instance()->devMode ? 0 : 1;
}
