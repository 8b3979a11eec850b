// The arithmetic of hosting a user interface in a simulator window, as
// functions of values: which edges a press grabs, where a drag leaves the
// window, and the conversions between the simulator's boxels, the window's
// interface coordinates (origin top-left, y down) and the native pixels that
// OpenGL's scissor takes.
#pragma once
#include <climits>
#include <optional>

#include "ui/WndTypes.h"

namespace windowgeometry {

// The largest negative float: what the interface reads as "no mouse position".
constexpr float kNoPosition = -3.4028235e38f;

struct Point {
    float x = 0;
    float y = 0;
};

struct SizeLimits {
    int minWidth = 100;
    int minHeight = 100;
    int maxWidth = INT_MAX;
    int maxHeight = INT_MAX;
};

// The edges a drag moves; all false when it moves none.
struct Edges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    bool any() const { return left || top || right || bottom; }
};

// The edges that a press at window point (ix, iy) grabs on a resizable window
// of the given size: 16 boxels at the left, 6 at the top, 15 at the right and
// bottom.
Edges resizeEdgesAt(int ix, int iy, int width, int height);

// The window after a resize drag by (dx, dy): the grabbed edges move, then the
// width and height are kept within the limits by moving the left (top) edge
// when it is grabbed, else the right (bottom) edge.
WndRect resized(WndRect window, Edges edges, int dx, int dy, const SizeLimits& limits);

// The window moved by (dx, dy).
WndRect moved(WndRect window, int dx, int dy);

// Boxel to window coordinates; kNoPosition for both outside the window.
Point translateToImguiSpace(const WndRect& window, int boxelX, int boxelY);

// Window coordinates to boxels, truncated.
void translateImguiToBoxel(const WndRect& window, float x, float y, int& boxelX, int& boxelY);

// The simulator's view: column-major modelview and projection, viewport.
struct View {
    float modelview[16] = {};
    float projection[16] = {};
    int viewport[4] = {};
};

// Boxel to native pixel through the view, to the nearest pixel.
void boxelsToNative(const View& view, int x, int y, int& pixelX, int& pixelY);

struct ScissorBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The native scissor box of a clip rectangle (x1, y1)-(x2, y2) in window
// coordinates; none when it is empty or turned over (nothing to draw).
std::optional<ScissorBox> scissorFor(const View& view, const WndRect& window, float x1, float y1, float x2,
                                     float y2);

// A window's mode as it starts: a centred mode becomes its floating one when
// the given rectangle lies on the screen (it is not all at the origin, its top
// edge is on the screen at least 20 boxels above the bottom, and its left edge
// at least 50 boxels left of the screen's right edge).
WndMode startMode(WndMode mode, const WndRect& rect, const WndRect& screen);

// What changing to a mode does, with the simulator's VR on or off.
struct ModeChange {
    bool saveWhenFloating = true;  // remember the current rectangle first
    int positioningMode = 0;       // the SDK's window positioning mode
    bool restore = false;          // back to the remembered rectangle
    bool centre = false;           // forget the rectangle; free placement five cycles later
};
ModeChange modeChange(WndMode mode, bool vrOn);

}  // namespace windowgeometry
