#include "ui/WindowInstances.h"

#include "ui/DetailedReportWindow.h"
#include "ui/HUDWindow.h"
#include "ui/PreferencesWindow.h"
#include "ui/ReportWindow.h"
#include "ui/SplashWindow.h"
#include "ui/TouchdownIndicatorWindow.h"
#include "ui/WelcomeWindow.h"

void destroyWindows() {
    WindowInstance<PreferencesWindow>::destroy();
    WindowInstance<WelcomeWindow>::destroy();
    WindowInstance<SplashWindow>::destroy();
    WindowInstance<DetailedReportWindow>::destroy();
    WindowInstance<ReportWindow>::destroy();
    WindowInstance<HUDWindow>::destroy();
    WindowInstance<TouchdownIndicatorWindow>::destroy();
    ImgWindow::DeletePendingWindows();
}
