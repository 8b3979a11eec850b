/*
 * Reads the simulator's global desktop bounds and picks a window's opening rectangle from the
 * saved settings or its default.
 */
#include "ui/WindowPlacement.h"

#include "XPLMDisplay.h"

ScreenBounds screenBounds() {
    ScreenBounds s;
    XPLMGetScreenBoundsGlobal(&s.left, &s.top, &s.right, &s.bottom);
    return s;
}

WndRect savedOrDefaultPlace(const std::optional<WndRect>& saved, DefaultBox defaultBox) {
    if (saved) return *saved;
    return defaultBox(screenBounds());
}
