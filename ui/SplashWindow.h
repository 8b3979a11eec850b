// The start-up splash window. It keeps what the navigation database drives:
// the loading marquee flag and showing the window for a time; it hides itself
// once that time has passed.
#pragma once
#include "core/Clock.h"
#include "ui/XPImgWindow.h"

class SplashWindow : public XPImgWindow {
public:
    static SplashWindow* Instance();
    explicit SplashWindow(WndMode mode);

    // Shows the window for `seconds`; `countdown` asks for the close button
    // with the seconds left.
    void show(int seconds, bool countdown);
    void buildInterface() override;

    bool isVisible() const { return GetVisible(); }
    bool showsCountdown() const { return countdown_; }
    gw::UtcTime hideTime() const { return hideTime_; }

    // While true the window draws the moving "LOADING" text.
    bool loading = true;

private:
    bool countdown_ = false;
    gw::UtcTime hideTime_{};
};
