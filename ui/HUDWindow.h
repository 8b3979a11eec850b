// The approach monitor's head-up window: the monitor's lines inside a frame
// whose colour gives the verdict. It keeps its visibility, its two flags, its
// placement and the frame colour.
#pragma once
#include <mutex>

#include <imgui.h>

#include "ui/XPImgWindow.h"

class HUDWindow : public XPImgWindow {
public:
    static HUDWindow* Instance();
    explicit HUDWindow(WndMode mode);

    // Shows a hidden window at its saved or default place.
    void show(bool byHand);
    void hide();
    void buildInterface() override {}

    // Sets the frame's colour. The approach monitor's worker calls it, so the
    // colour is handed over whole under the window's lock.
    void flash(ImVec4 colour);
    ImVec4 getFlashColour() const;

    bool openedByHand = false;
    // The pilot closed an automatically shown window; it stays closed for the
    // rest of the approach.
    bool closedByUser = false;

private:
    mutable std::mutex flashLock;
    ImVec4 flashColour{1.0f, 1.0f, 1.0f, 1.0f};
};
