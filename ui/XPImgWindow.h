// Base class of the plug-in's windows: the simulator's window modes (free,
// floating at a remembered rectangle, popped out, in VR, centred and released
// to free placement five cycles later), a style that fixes decoration and
// layer, and the shared fonts. Simulator thread only.
#pragma once
#include <optional>

#include "core/DataRefAccess.h"
#include "ui/ImgWindow.h"
#include "ui/WindowPlacement.h"
#include "ui/WndTypes.h"

class XPImgWindow : public ImgWindow {
public:
    // Overlay: self-decorated in the flight-overlay layer; otherwise decorated
    // in the floating-windows layer.
    XPImgWindow(WndMode mode, WndStyle style, WndRect rect);
    // The given decoration and layer; the rectangle is used as given.
    XPImgWindow(WndMode mode, int decoration, int layer, WndRect rect);
    ~XPImgWindow() override;

    void SetMode(WndMode mode);
    // In VR, popped out, or else floating.
    WndMode GetMode() const;
    WndRect GetCurrentWindowGeometry() const;
    // Gives the keyboard back when this window holds it; true when it did.
    bool ReturnKeyboardFocus();

    static float cbChangeWndMode(float, float, int, void* refcon);

protected:
    // Places the window at the rectangle the pilot saved, else at its default
    // box for the current screen.
    void placeSavedOrDefault(const std::optional<WndRect>& saved, DefaultBox defaultBox);

    WndStyle style;
    WndMode pendingMode = WndMode::Free;
    XPLMFlightLoopID modeFlightLoop = nullptr;
    WndRect floatingRect;
    DataRefAccess<int> vrEnabled;

private:
    XPImgWindow(WndMode mode, WndStyle style, int decoration, int layer, WndRect rect, bool checkRect);
};

// Builds the shared font atlas once (a later enable keeps it): the simulator's
// text font at 16 px with the icon font merged in. False (after the FATAL
// line) when the text font cannot be loaded; windows then draw with Dear
// ImGui's built-in font and no icons.
bool XPImgWindowInit();
// Releases the shared atlas; it goes once the last window holding it is gone.
void XPImgWindowCleanup();
