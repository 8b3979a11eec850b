// The start-up banner at the top of the screen: the product name, the
// plug-in's version or a blinking update notice with a download button, and a
// moving "LOADING" marquee while the navigation database reads the airports,
// then "READY". It hides itself when its time is up; after loading it shows a
// close button with the seconds left.
#pragma once
#include "core/Clock.h"
#include "ui/XPImgWindow.h"

class SplashWindow : public XPImgWindow {
public:
    static SplashWindow* Instance();
    explicit SplashWindow(WndMode mode);

    // Shows the window for `seconds` (30 when under 10 and an update is
    // available); `countdown` asks for the close button with the seconds left.
    void show(int seconds, bool countdown);
    void buildInterface() override;

    bool isVisible() const { return GetVisible(); }
    bool showsCountdown() const { return countdown_; }
    gw::UtcTime hideTime() const { return hideTime_; }

    // While true the window draws the moving "LOADING" text, else "READY".
    bool loading = true;

    // The marquee items' x positions in window coordinates (0 and 200 at the
    // start); they survive hiding and showing and a new window.
    static int lastPos;
    static int lastPos2;

private:
    // Centred below the screen's top, 300 wide (not in VR, where the
    // simulator places the window).
    void placeAtTopOfScreen();
    void drawCountdownButton(gw::UtcTime now);
    void drawStatusLine();
    void drawMarquee();

    bool countdown_ = false;
    // The epoch while unset: an unset time never hides the window.
    gw::UtcTime hideTime_{};
};
