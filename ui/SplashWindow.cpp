#include "ui/SplashWindow.h"

#include <chrono>

#include "core/Log.h"

SplashWindow* SplashWindow::Instance() {
    static SplashWindow instance;
    return &instance;
}

void SplashWindow::show(int seconds, bool countdown) {
    countdown_ = countdown;
    Log(DEBUG, "Show splash window (%d)", seconds);
    hideTime_ = gw::utcNow() + std::chrono::seconds(seconds);
    visible_ = true;
}
