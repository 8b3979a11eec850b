// Base class of the plug-in's windows: window modes, style and the shared font
// atlas. It records the mode and style and places every window freely; it has
// no VR or pop-out window and loads no font.
#pragma once
#include <optional>

#include "ui/ImgWindow.h"
#include "ui/WindowPlacement.h"
#include "ui/WndTypes.h"

class XPImgWindow : public ImgWindow {
public:
    XPImgWindow(WndMode mode, WndStyle style, WndRect rect);
    XPImgWindow(WndMode mode, int decoration, int layer, WndRect rect);

    void SetMode(WndMode mode);
    WndMode GetMode() const;
    WndRect GetCurrentWindowGeometry() const;
    bool ReturnKeyboardFocus() { return false; }

protected:
    // Places the window at the rectangle the pilot saved, else at its default
    // box for the current screen.
    void placeSavedOrDefault(const std::optional<WndRect>& saved, DefaultBox defaultBox);

    WndStyle style;
    WndMode pendingMode = WndMode::Free;
    WndRect floatingRect;
};

// Builds the shared font atlas once per enable; false (after logging) when the
// simulator's text font cannot be loaded.
bool XPImgWindowInit();
// Releases the shared font atlas; the windows keep theirs until they go.
void XPImgWindowCleanup();
