// Greets a first-time pilot and reports on a new aircraft's profile: its
// visibility and the two section flags; it draws nothing.
#pragma once
#include "ui/XPImgWindow.h"

class WelcomeWindow : public XPImgWindow {
public:
    static WelcomeWindow* Instance();
    explicit WelcomeWindow(WndMode mode);

    // A hidden window takes both flags; a visible one adds those that are set.
    // True when the window was made visible.
    bool show(bool firstUse, bool newAircraft);
    void buildInterface() override {}

    bool firstUse = false;
    bool newAircraft = false;
};
