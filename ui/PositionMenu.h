// The right-click menu of the live windows (approach monitor, touchdown
// indicator): close the window, save or reset its position, cancel. Inside a
// window's buildInterface only.
#pragma once
#include <functional>
#include <optional>

#include "ui/WndTypes.h"

class XPImgWindow;

enum class PositionMenuChoice { None, Close, Save, Reset, Cancel };

struct PositionMenuLabels {
    const char* close;
    const char* cancel;
};

// What the menu acts on: the window, its saved position in the general
// settings, and the window's own hide and show (the latter as it was shown
// before: by hand or not).
struct PositionMenuTarget {
    XPImgWindow& window;
    std::optional<WndRect>& saved;
    std::function<void()> hide;
    std::function<void()> showAgain;
};

// Opens the menu on a right click anywhere in the window and builds it while it
// is open; a pressed button closes it and does its job: close hides the window;
// "SAVE position" stores the window's current rectangle and "RESET position"
// clears it, both writing the general settings, and a reset shows the window
// again at its default place. Save is offered only outside VR, Reset only
// outside VR and with a position saved. While the menu is open, `menuBottom`
// receives the vertical cursor position reached inside it, so that the window
// can be made at least as tall as the menu; otherwise it is left as it is.
PositionMenuChoice positionMenu(const PositionMenuLabels& labels, const PositionMenuTarget& target, float& menuBottom);
