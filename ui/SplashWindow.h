// The start-up splash window: what the navigation database drives, the
// loading marquee flag and showing the window for a time; it draws nothing.
#pragma once
#include "core/Clock.h"

class SplashWindow {
public:
    // Process-wide; main thread only.
    static SplashWindow* Instance();

    // Shows the window for `seconds`; `countdown` asks for the close button
    // with the seconds left.
    void show(int seconds, bool countdown);

    bool isVisible() const { return visible_; }
    bool showsCountdown() const { return countdown_; }
    gw::UtcTime hideTime() const { return hideTime_; }

    // While true the window draws the moving "LOADING" text.
    bool loading = true;

private:
    SplashWindow() = default;

    bool visible_ = false;
    bool countdown_ = false;
    gw::UtcTime hideTime_{};
};
