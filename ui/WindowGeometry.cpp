#include "ui/WindowGeometry.h"

#include <algorithm>
#include <cmath>

#include "XPLMDisplay.h"

namespace windowgeometry {
namespace {

// Keeps the length high - low within [minimum, maximum] (the maximum wins when
// the two cross) by moving the low or else the high edge.
void bound(int& low, int& high, bool moveLow, int minimum, int maximum) {
    int length = high - low;
    if (length < minimum) length = minimum;
    if (length > maximum) length = maximum;
    if (length == high - low) return;
    if (moveLow)
        low = high - length;
    else
        high = low + length;
}

}  // namespace

Edges resizeEdgesAt(int ix, int iy, int width, int height) {
    Edges edges;
    edges.left = ix < 16;
    edges.top = iy < 6;
    edges.right = ix >= width - 15;
    edges.bottom = iy >= height - 15;
    return edges;
}

WndRect resized(WndRect w, Edges edges, int dx, int dy, const SizeLimits& limits) {
    if (edges.left) w.left += dx;
    if (edges.top) w.top += dy;
    if (edges.right) w.right += dx;
    if (edges.bottom) w.bottom += dy;
    bound(w.left, w.right, edges.left, limits.minWidth, limits.maxWidth);
    // Boxels grow upwards: the top is the high edge.
    bound(w.bottom, w.top, !edges.top, limits.minHeight, limits.maxHeight);
    return w;
}

WndRect moved(WndRect w, int dx, int dy) {
    w.left += dx;
    w.right += dx;
    w.top += dy;
    w.bottom += dy;
    return w;
}

Point translateToImguiSpace(const WndRect& w, int boxelX, int boxelY) {
    const float x = static_cast<float>(boxelX - w.left);
    const float y = static_cast<float>(w.top - boxelY);
    if (x < 0 || x > static_cast<float>(w.right - w.left) || y < 0 || y > static_cast<float>(w.top - w.bottom))
        return Point{kNoPosition, kNoPosition};
    return Point{x, y};
}

void translateImguiToBoxel(const WndRect& w, float x, float y, int& boxelX, int& boxelY) {
    boxelX = static_cast<int>(static_cast<float>(w.left) + x);
    boxelY = static_cast<int>(static_cast<float>(w.top) - y);
}

// A native coordinate as the nearest int: a boxel on a pixel's edge comes out
// a hair below it in float arithmetic (359.99997 for 360), and cutting that
// off would move every scissor edge by a pixel. A view that gives no finite
// value (no matrices read) gives 0.
static int toPixel(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::floor(std::clamp(value, -1e9f, 1e9f) + 0.5f));
}

void boxelsToNative(const View& v, int x, int y, int& pixelX, int& pixelY) {
    const float in[4] = {static_cast<float>(x), static_cast<float>(y), 0, 1};
    float eye[4];
    float clip[4];
    for (int row = 0; row < 4; ++row) {
        eye[row] = 0;
        for (int col = 0; col < 4; ++col) eye[row] += v.modelview[col * 4 + row] * in[col];
    }
    for (int row = 0; row < 4; ++row) {
        clip[row] = 0;
        for (int col = 0; col < 4; ++col) clip[row] += v.projection[col * 4 + row] * eye[col];
    }
    pixelX = toPixel((clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(v.viewport[2]) +
                     static_cast<float>(v.viewport[0]));
    pixelY = toPixel((clip[1] / clip[3] * 0.5f + 0.5f) * static_cast<float>(v.viewport[3]) +
                     static_cast<float>(v.viewport[1]));
}

std::optional<ScissorBox> scissorFor(const View& view, const WndRect& window, float x1, float y1, float x2,
                                     float y2) {
    int bx1, by1, bx2, by2;
    translateImguiToBoxel(window, x1, y1, bx1, by1);
    translateImguiToBoxel(window, x2, y2, bx2, by2);
    int nx1, ny1, nx2, ny2;
    boxelsToNative(view, bx1, by1, nx1, ny1);
    boxelsToNative(view, bx2, by2, nx2, ny2);
    // (x1, y1) is the top-left corner: ny1 is the upper native row.
    const ScissorBox box{nx1, ny2, nx2 - nx1, ny1 - ny2};
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    return box;
}

WndMode startMode(WndMode mode, const WndRect& rect, const WndRect& screen) {
    if (rect.left <= 0 && rect.bottom <= 0) return mode;
    const bool usable = screen.left <= rect.left && rect.left + 50 <= screen.right &&
                        screen.bottom <= rect.top - 20 && rect.top <= screen.top;
    if (!usable) return mode;
    if (mode == WndMode::Centered) return WndMode::Floating;
    if (mode == WndMode::CenteredOrVR) return WndMode::FloatingOrVR;
    return mode;
}

ModeChange modeChange(WndMode mode, bool vrOn) {
    switch (mode) {
        case WndMode::Floating:
            return {false, xplm_WindowPositionFree, true, false};
        case WndMode::PoppedOut:
            return {true, xplm_WindowPopOut, false, false};
        case WndMode::InVR:
            return {true, xplm_WindowVR, false, false};
        case WndMode::FloatingOrVR:
            return vrOn ? ModeChange{true, xplm_WindowVR, false, false}
                        : ModeChange{false, xplm_WindowPositionFree, true, false};
        case WndMode::Centered:
            return {true, xplm_WindowCenterOnMonitor, false, true};
        case WndMode::CenteredOrVR:
            return vrOn ? ModeChange{true, xplm_WindowVR, false, false}
                        : ModeChange{true, xplm_WindowCenterOnMonitor, false, true};
        case WndMode::Free:
        default:
            return {true, xplm_WindowPositionFree, false, false};
    }
}

}  // namespace windowgeometry
