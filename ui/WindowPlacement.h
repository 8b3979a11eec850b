// Where the report and live windows open: at the position the pilot saved in
// the general settings, or at a default place derived from the screen.
#pragma once
#include <optional>

#include "ui/WndTypes.h"

struct ScreenBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The simulator's global desktop bounds.
ScreenBounds screenBounds();

// The horizontal centre of the screen as the windows compute it (integer
// division truncating toward zero).
inline int screenCentre(const ScreenBounds& s) { return s.right - (s.right - s.left) / 2; }

// A window's default box for the current screen.
using DefaultBox = WndRect (*)(const ScreenBounds& screen);

// Where a report or live window opens: the rectangle the pilot saved in the
// general settings, else its default box for the current screen.
WndRect savedOrDefaultPlace(const std::optional<WndRect>& saved, DefaultBox defaultBox);
