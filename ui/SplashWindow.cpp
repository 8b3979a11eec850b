#include "ui/SplashWindow.h"

#include <chrono>

#include "core/GeneralConfig.h"
#include "core/Log.h"

SplashWindow* SplashWindow::Instance() {
    static SplashWindow instance;
    return &instance;
}

void SplashWindow::show(int seconds, bool countdown) {
    countdown_ = countdown;
    if (!GeneralConfig::Instance()->showSplashScreen) {
        Log(DEBUG, "Splash screen disabled");
        return;
    }
    Log(DEBUG, "Show splash window (%d)", seconds);
    hideTime_ = gw::utcNow() + std::chrono::seconds(seconds);
    visible_ = true;
}
