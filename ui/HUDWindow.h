// The approach monitor's head-up window: its visibility, its two flags and its
// placement; it draws nothing.
#pragma once
#include "ui/XPImgWindow.h"

class HUDWindow : public XPImgWindow {
public:
    static HUDWindow* Instance();
    explicit HUDWindow(WndMode mode);

    // Shows a hidden window at its saved or default place.
    void show(bool byHand);
    void hide();
    void buildInterface() override {}

    bool openedByHand = false;
    // The pilot closed an automatically shown window; it stays closed for the
    // rest of the approach.
    bool closedByUser = false;
};
