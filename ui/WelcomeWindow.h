// Greets a first-time pilot and reports what became of a new aircraft's
// profile (online mode off, source offline, downloading, downloaded from the
// virtual airline or the official repository, none available); repeats the
// update notice.
#pragma once
#include "ui/XPImgWindow.h"

class WelcomeWindow : public XPImgWindow {
public:
    static WelcomeWindow* Instance();
    explicit WelcomeWindow(WndMode mode);

    // A hidden window takes both flags; a visible one adds those that are set.
    // True when the window was made visible.
    bool show(bool firstUse, bool newAircraft);
    void buildInterface() override;

    bool firstUse = false;
    bool newAircraft = false;

private:
    void drawFirstUse();
    // The first case that applies, evaluated every frame so that it follows
    // a download as it happens.
    void drawNewAircraft();
};
