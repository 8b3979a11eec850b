// The live touchdown figures window: its visibility, its flag and its
// placement; it draws nothing.
#pragma once
#include "ui/XPImgWindow.h"

class TouchdownIndicatorWindow : public XPImgWindow {
public:
    static TouchdownIndicatorWindow* Instance();
    explicit TouchdownIndicatorWindow(WndMode mode);

    // Shows the window (also when visible) at its saved or default place.
    void show(bool byHand);
    void hide();
    void buildInterface() override {}

    bool openedByHand = false;
};
