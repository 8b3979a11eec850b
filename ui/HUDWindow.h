// The approach monitor's head-up window: the monitor's lines inside a frame
// whose colour gives the verdict. The monitor opens and closes it during the
// final approach; the pilot opens and closes it by hand.
#pragma once
#include <mutex>

#include <imgui.h>

#include "ui/XPImgWindow.h"

class HUDWindow : public XPImgWindow {
public:
    static HUDWindow* Instance();
    explicit HUDWindow(WndMode mode);

    // Shows a hidden window at its saved or default place; a visible window
    // stays as it is.
    void show(bool byHand);
    void hide();
    void buildInterface() override;

    // Sets the frame's colour. The approach monitor's worker calls it, so the
    // colour is handed over whole under the window's lock.
    void flash(ImVec4 colour);
    ImVec4 getFlashColour() const;
    // Draws the frame while the monitor wants the window shown.
    void checkFlash();
    // A rectangle 5 boxels inside the window's edges, when it is visible.
    void drawRectAroundWindow(ImVec4 colour);

    bool openedByHand = false;
    // The pilot closed an automatically shown window; it stays closed for the
    // rest of the approach.
    bool closedByUser = false;

private:
    // The right-click menu; `menuBottom` receives where its buttons end, in
    // its own coordinates, while it is open.
    void showMenu(float& menuBottom);

    mutable std::mutex flashLock;
    ImVec4 flashColour{1.0f, 1.0f, 1.0f, 1.0f};
};
