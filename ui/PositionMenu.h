// The right-click menu of the live windows (approach monitor, touchdown
// indicator): close the window, save or reset its position, cancel. Inside a
// window's buildInterface only.
#pragma once
#include <optional>

#include "ui/WndTypes.h"

enum class PositionMenuChoice { None, Close, Save, Reset, Cancel };

struct PositionMenuLabels {
    const char* close;
    const char* cancel;
};

// Opens the menu on a right click anywhere in the window and builds it while it
// is open; a pressed button closes it. Save is offered only outside VR, Reset
// only outside VR and with a position saved. While the menu is open,
// `menuBottom` receives the vertical cursor position reached inside it, so that
// the window can be made at least as tall as the menu; otherwise it is left as
// it is.
PositionMenuChoice positionMenu(const PositionMenuLabels& labels, bool inVR, bool positionSaved, float& menuBottom);

// "SAVE position": the window's current rectangle becomes the saved position
// and the general settings are written.
void savePosition(std::optional<WndRect>& saved, const WndRect& current);
// "RESET position": the saved position is cleared and the general settings
// are written.
void clearPosition(std::optional<WndRect>& saved);
