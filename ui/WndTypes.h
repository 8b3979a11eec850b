// Window modes, styles and the remembered rectangle shared by every window and
// by the general settings, which store window positions.
#pragma once

// How a window is placed; any value beyond 6 counts as free placement.
enum class WndMode : int {
    Free = 0,
    Floating = 1,
    PoppedOut = 2,
    InVR = 3,
    FloatingOrVR = 4,
    Centered = 5,
    CenteredOrVR = 6,
};

// 2: a self-decorated window in the flight-overlay layer; any other value a
// decorated window in the floating-windows layer.
enum class WndStyle : int {
    Decorated = 1,
    Overlay = 2,
};

// A window rectangle in global boxels; all four zero means none.
struct WndRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline bool operator==(const WndRect& a, const WndRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const WndRect& a, const WndRect& b) { return !(a == b); }
